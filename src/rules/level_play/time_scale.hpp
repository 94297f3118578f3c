#pragma once
// The game's three global time scales. The engine's Time takes any scale; the game sets only these,
// always through setTimeScale.
#include "platform/time.hpp"

namespace game {

enum class TimeScale {
  Normal,      // 1
  SlowMotion,  // 0.1, right after a win or a failure
  Frozen,      // 0, once the fail screen has opened
};

constexpr float timeScaleValue(TimeScale scale) {
  switch (scale) {
    case TimeScale::Normal: return 1;
    case TimeScale::SlowMotion: return 0.1f;
    case TimeScale::Frozen: return 0;
  }
  return 1;
}

inline void setTimeScale(fb::Time& time, TimeScale scale) { time.setScale(timeScaleValue(scale)); }

}  // namespace game
