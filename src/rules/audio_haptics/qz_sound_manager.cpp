/*
 * Turns a sound number into a one-shot on a single shared audio source, and holds the volume
 * helpers that the music manager uses too. A play looks up the first table entry with that number,
 * sets the source's pitch, picks a clip and passes the entry's volume along as a scale. The
 * overall volume lives in the store and reaches the source only through SetAudioLister, so whoever
 * changes the setting has to call that afterwards.
 */
#include "audio_haptics/qz_sound_manager.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/singleton.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {
// Names the stored setting; under another key, players' saved volumes would no longer be found.
constexpr const char* kSoundVolumeKey = "SOUND_VOLUME";
constexpr float kMaxPitch = 3;
}  // namespace

namespace detail {

float readVolume(const fb::Component& reader, const char* key, bool& reported) {
  float stored = reader.engine().store().getFloat(key, 1.0f);
  // NaN fails both comparisons and so falls through to the correction below.
  if (stored >= 0 && stored <= 1) return stored;
  float used = std::isnan(stored) ? 1.0f : std::clamp(stored, 0.0f, 1.0f);
  // The flag belongs to the reader, because the volume is read again on each query and would
  // otherwise fill the log.
  if (!reported) {
    reported = true;
    reader.engine().log(fmt::format("{} on '{}': stored \"{}\" is {}, outside 0..1; using {}", reader.type().name,
                                    reader.gameObject().path(), key, stored, used));
  }
  return used;
}

void writeVolume(const fb::Component& writer, const char* key, float value) {
  // NaN is handled apart because std::clamp would pass it through. Writing turns it into silence,
  // whereas reading turns it into full volume.
  float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  writer.engine().store().setFloat(key, clamped);
}

}  // namespace detail

fb::Ref<QZSoundManager> QZSoundManager::Instance;

void QZSound::describe(fb::RecordBuilder<QZSound>& t) {
  t.FB_FIELD(clips)
      .FB_FIELD(type)
      .FB_FIELD(volume)
      .FB_FIELD(pitch);
}

void QZSoundManager::describe(fb::TypeBuilder<QZSoundManager>& t) {
  t.FB_FIELD(sounds);
  t.FB_OP(Play)
      .FB_OP(Stop)
      .FB_OP(SetSound)
      .FB_OP(setSOUND_VOLUME);
}

FB_REGISTER_COMPONENT(QZSoundManager)

void QZSoundManager::onCreate() {
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  audioSource = getComponent<fb::AudioSource>();
  if (!audioSource) engine().log("QZSoundManager on '" + gameObject().path() + "' has no AudioSource; effects are silent");
  SetAudioLister();
  checkTable();
}

// Authoring slips are named once here; playing then keeps each value in its range.
void QZSoundManager::checkTable() const {
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const QZSound& s = sounds[i];
    std::string where = fmt::format("QZSoundManager on '{}': sounds[{}]", gameObject().path(), i);
    if (s.clips.empty()) engine().log(where + " has no clips; it plays nothing");
    // Written as a negated range test so that NaN is reported as well.
    if (!(s.volume >= 0 && s.volume <= 1)) engine().log(fmt::format("{}: volume {} is outside 0..1; clamped", where, s.volume));
    if (!(s.pitch >= 0 && s.pitch <= kMaxPitch))
      engine().log(fmt::format("{}: pitch {} is outside 0..3; clamped", where, s.pitch));
  }
}

float QZSoundManager::SOUND_VOLUME() const { return detail::readVolume(*this, kSoundVolumeKey, reportedBadVolume_); }

void QZSoundManager::setSOUND_VOLUME(float value) {
  detail::writeVolume(*this, kSoundVolumeKey, value);
  SetAudioLister();
}

bool QZSoundManager::IsSoundEnabled() const { return SOUND_VOLUME() > 0; }

void QZSoundManager::SetSound(bool enabled) {
  setSOUND_VOLUME(enabled ? 1.0f : 0.0f);
}

void QZSoundManager::Play(SoundType soundType) { PlaySound(find(static_cast<int>(soundType))); }

void QZSoundManager::Play(int soundType) { PlaySound(find(soundType)); }

void QZSoundManager::Stop(int soundType) { StopSound(find(soundType)); }

const QZSound* QZSoundManager::find(int soundType) const {
  for (const QZSound& s : sounds)
    if (static_cast<int>(s.type) == soundType) return &s;
  return nullptr;
}

void QZSoundManager::SetAudioLister() {
  if (audioSource) audioSource->setVolume(SOUND_VOLUME());
}

void QZSoundManager::PlaySound(const QZSound* sound) {
  // An unknown number arrives here as null. The empty check also guarantees that the random pick
  // below has at least one clip.
  if (!sound || sound->clips.empty() || !audioSource) return;
  // Pitch belongs to the shared source, so it is set before each shot; otherwise the previous
  // entry's pitch would carry over.
  audioSource->setPitch(std::isnan(sound->pitch) ? 1.0f : std::clamp(sound->pitch, 0.0f, kMaxPitch));
  int index = engine().random().range(0, static_cast<int>(sound->clips.size()));
  float scale = std::isnan(sound->volume) ? 1.0f : std::clamp(sound->volume, 0.0f, 1.0f);
  audioSource->playOneShot(sound->clips[static_cast<std::size_t>(index)], scale);
}

void QZSoundManager::StopSound(const QZSound* sound) {
  // The entry only proves that the number is known; it does not select what is stopped.
  if (sound && audioSource) audioSource->stop();
}

}  // namespace game
