#pragma once
// Audio sources: components that play clips on the engine's audio device.
#include <memory>
#include <vector>

#include "platform/audio_device.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace fb {

class AudioSource : public Component {
  FB_COMPONENT(AudioSource)
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  static void describe(TypeBuilder<AudioSource>& t);

  /// Plays `clip` from its start, replacing what this source played with play(). A null clip, or a
  /// source that is not active and enabled, plays nothing.
  void play();
  /// Plays a clip over whatever is sounding, at volume × `volumeScale`; one-shots overlap.
  void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  /// Stops everything this source is playing, one-shots included.
  void stop();
  /// Whether anything this source started is still sounding, one-shots included.
  bool isPlaying() const;
  /// Applies volume and pitch changes to what is sounding.
  void setVolume(float v);
  void setPitch(float p);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;  // kept so volume changes reach the voice as volume × scale
  };
  float effectiveVolume(float scale) const;
  void stopVoice(VoiceId voice);
  void forgetEndedOneShots();
  void traceSound(const AudioClip& played, float v);

  VoiceId voice_ = 0;  // the voice of play(); 0 for none
  std::vector<OneShot> oneShots_;
};

}  // namespace fb
