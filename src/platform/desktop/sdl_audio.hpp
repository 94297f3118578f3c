#pragma once
// The SDL audio device with a small mixer: overlapping voices, per-voice volume and pitch,
// looping, and the global pause.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"

namespace fb {

class SdlAudioDevice final : public AudioDevice {
 public:
  /// Null with `error` when no audio device can be opened (the caller plays on silent).
  static std::unique_ptr<SdlAudioDevice> open(std::string& error);
  /// A mixer with no sound output behind it, mixing only when `mix` is called (for tests).
  static std::unique_ptr<SdlAudioDevice> offline(int sampleRate);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  bool isPlaying(VoiceId voice) const override;
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }
  void update(double) override {}

  /// Mixes `frames` stereo frames into `out` (the audio thread's callback; public for tests).
  void mix(float* out, int frames);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip frames
    float volume = 1;
    float pitch = 1;
    bool loop = false;
  };
  SdlAudioDevice() = default;
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  void lock() const;
  void unlock() const;
  bool mixVoice(Voice& voice, float* out, int frames);

  std::uint32_t device_ = 0;
  int rate_ = 44100;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  bool paused_ = false;
};

}  // namespace fb
