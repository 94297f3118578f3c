#pragma once
// What the engine asks of a sound output. Audio sources (platform/audio.hpp) drive voices here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fb {

/// Decoded sound: interleaved 16-bit samples.
struct AudioClip {
  std::string name;  // as authored ("button" for content/sounds/button.wav)
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;
  double seconds() const {
    return samples.empty() ? 0 : double(samples.size()) / double(channels) / double(sampleRate);
  }
};

using VoiceId = std::uint64_t;

struct VoiceParams {
  float volume = 1;  // source volume × one-shot scale, 0..1
  float pitch = 1;   // playback rate factor
  bool loop = false;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Starts a voice; voices overlap. Returns an id for later changes.
  virtual VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  /// Whether the voice is still sounding (a one-shot ends at its clip's end).
  virtual bool isPlaying(VoiceId voice) const = 0;
  /// The global pause of all audio.
  virtual void setPaused(bool paused) = 0;
  virtual bool paused() const = 0;
  /// Advances the device's notion of time (the silent device ends one-shots by it).
  virtual void update(double realtimeSeconds) = 0;
};

}  // namespace fb
