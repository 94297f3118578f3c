#pragma once
// The background music's volume.
#include "platform/audio.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Kept across scene loads; the first live one is `Instance`, a later one destroys its object.
/// Owns the music's AudioSource on its own object (clip, looping and start are scene data; it
/// never starts or stops it) and keeps its volume at the stored "MUSIC_VOLUME" (float 0..1,
/// default 1; never cached).
class QZMusicManager : public fb::Component {
  FB_COMPONENT(QZMusicManager)
 public:
  static fb::Ref<QZMusicManager> Instance;

  fb::Ref<fb::AudioSource> audioSource;  // found on the same object when created

  static void describe(fb::TypeBuilder<QZMusicManager>& t);

  void onCreate() override;

  /// The stored volume; a stored value outside 0..1 reads clamped (and is logged, not rewritten).
  float MUSIC_VOLUME() const;
  /// Clamps to 0..1, stores, and applies it to the audio source at once.
  void setMUSIC_VOLUME(float value);
  bool IsMusicEnabled() const;  // MUSIC_VOLUME() > 0
  /// On stores 1 (full volume), off stores 0.
  void SetMusic(bool enabled);

 private:
  void SetAudioLister();
  mutable bool reportedBadVolume_ = false;
};

}  // namespace game
