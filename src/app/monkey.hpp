#pragma once
// Monkey runs: `--monkey SEED --events N` plays N random input steps (taps anywhere and on shown
// buttons, drags, holds, walking keys, the back key) through the input script player, checks the
// game's invariants after every frame (app/invariants.hpp) and, when one breaks, writes the
// script of the steps played so far, which replays the failure with --invariants.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/headless_runner.hpp"

namespace app {

inline constexpr long kDefaultMonkeyEvents = 1000;
inline constexpr long kMostMonkeyEvents = 10'000'000;

struct MonkeyOptions {
  std::optional<std::uint64_t> seed;  // --monkey: play random input; none: only check (--invariants)
  long events = kDefaultMonkeyEvents;
  std::string failureScript;  // where a failing run's script goes; empty: monkey-SEED.script here
  std::string replayFlags;    // the flags that start the same game, for the replay command
};

/// The headless runner's observer for a monkey run, or for a run that only checks the invariants.
std::function<std::unique_ptr<fb::RunObserver>(fb::Engine&)> monkeyObserver(MonkeyOptions options);

}  // namespace app
