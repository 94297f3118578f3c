#pragma once
// Sound effects from an authored table, and the persistent sound volume.
#include <memory>
#include <vector>

#include "platform/audio.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// Kinds of sound effect. The numbers start at 1 and are what most callers pass (`Play(1)`).
enum class SoundType : int { BUTTON = 1, Fail = 2, Win = 3, Pick = 4, Drag = 5 };

/// One entry of the sound table: interchangeable clips played at a volume and pitch.
struct QZSound {
  std::vector<std::shared_ptr<const fb::AudioClip>> clips;  // one is picked at random per play
  /// Lookup key. Unset, it is 0, which no SoundType carries.
  SoundType type{};
  float volume = 1;  // 0..1, relative to the sound volume setting
  float pitch = 1;   // 0..3
  FB_RECORD(QZSound)
  static void describe(fb::RecordBuilder<QZSound>& t);
};

/// Kept across scene loads; the first live one is `Instance`, a later one destroys its object.
/// Plays every effect as a one-shot on the AudioSource of its own object (effects overlap), whose
/// volume is the stored "SOUND_VOLUME" (float 0..1, default 1; never cached). A request whose
/// number no entry carries plays nothing; with several entries of one type the first is used.
class QZSoundManager : public fb::Component {
  FB_COMPONENT(QZSoundManager)
 public:
  static fb::Ref<QZSoundManager> Instance;

  std::vector<QZSound> sounds;

  static void describe(fb::TypeBuilder<QZSoundManager>& t);

  /// Registers, keeps its object across loads, finds its AudioSource and applies the stored
  /// volume. Entries without clips or with values out of range are logged.
  void onCreate() override;

  /// The stored volume; a stored value outside 0..1 reads clamped (and is logged, not rewritten).
  float SOUND_VOLUME() const;
  /// Clamps to 0..1, stores, and applies it to the audio source at once.
  void setSOUND_VOLUME(float value);
  bool IsSoundEnabled() const;  // SOUND_VOLUME() > 0
  /// On stores 1 (full volume, whatever it was before switching off), off stores 0.
  void SetSound(bool enabled);

  void Play(SoundType soundType);
  void Play(int soundType);
  /// When an entry carries the number: stops the whole effects source, every effect on it.
  void Stop(int soundType);

 private:
  const QZSound* find(int soundType) const;
  void SetAudioLister();
  void PlaySound(const QZSound* sound);
  void StopSound(const QZSound* sound);
  void checkTable() const;

  fb::Ref<fb::AudioSource> audioSource;
  mutable bool reportedBadVolume_ = false;
};

namespace detail {
/// Reads a volume setting with default 1; a stored value outside 0..1 (or not a number) reads
/// clamped (NaN as 1) and is reported through `log` once per reader.
float readVolume(const fb::Component& reader, const char* key, bool& reported);
/// Clamps to 0..1 (NaN as 0) and stores.
void writeVolume(const fb::Component& writer, const char* key, float value);
}  // namespace detail

}  // namespace game

FB_ENUM(game::SoundType, FB_ENUM_VALUE(game::SoundType, BUTTON), FB_ENUM_VALUE(game::SoundType, Fail),
        FB_ENUM_VALUE(game::SoundType, Win), FB_ENUM_VALUE(game::SoundType, Pick),
        FB_ENUM_VALUE(game::SoundType, Drag))
