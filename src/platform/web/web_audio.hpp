#pragma once
// Sound through the page's Web Audio context: each clip becomes an AudioBuffer once, each voice a
// buffer source through a gain node. Browsers start the context suspended until the player
// first touches the page; the page's script resumes it then (src/app/web/pre.js), and sounds
// played before that are silent.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio_device.hpp"

namespace fb {

class WebAudioDevice final : public AudioDevice {
 public:
  /// Null with `error` when the page has no Web Audio (the caller plays on silent).
  static std::unique_ptr<WebAudioDevice> open(std::string& error);
  ~WebAudioDevice() override;
  WebAudioDevice(const WebAudioDevice&) = delete;
  WebAudioDevice& operator=(const WebAudioDevice&) = delete;

  VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  bool isPlaying(VoiceId voice) const override;
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }
  void update(double) override {}

 private:
  WebAudioDevice() = default;
  int bufferFor(const std::shared_ptr<const AudioClip>& clip);

  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    int id = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  VoiceId nextVoice_ = 1;
  bool paused_ = false;
};

}  // namespace fb
