#pragma once
// An audio device that makes no sound but keeps each voice's place in its clip, for the headless
// runner and tests.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"

namespace fb {

/// The device's clock is the real time of the last `update` (0 before the first, as the engine's
/// real time starts); a clock that goes back is treated as still. Voices start, change pitch and
/// pause at that clock and advance through their clip at `pitch` clip seconds per real second
/// while the device is not paused: a one-shot started at t ends at the first update at or past
/// t + clip seconds / pitch; a loop runs until stopped.
class SilentAudioDevice final : public AudioDevice {
 public:
  VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  bool isPlaying(VoiceId voice) const override;
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }
  void update(double realtimeSeconds) override;

  /// Names of the clips started, in play order (a null clip is recorded as ""). Voice ids count
  /// from 1 in the same order, one per entry.
  const std::vector<std::string>& played() const { return played_; }
  /// The current parameters of a voice that is still playing.
  std::optional<VoiceParams> voiceParams(VoiceId voice) const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    // The voice was `anchorPosition` clip seconds in at `anchorTime` and has run since unless paused.
    double anchorTime = 0;
    double anchorPosition = 0;
  };

  double positionNow(const Voice& voice) const;
  bool hasEnded(const Voice& voice) const;
  void reanchor(Voice& voice);

  std::map<VoiceId, Voice> voices_;
  std::vector<std::string> played_;
  VoiceId nextId_ = 1;
  double now_ = 0;
  bool paused_ = false;
};

}  // namespace fb
