/*
 * Keeps one audio source at the stored music volume. The store holds the only copy of the setting:
 * a change is written there first and then read back by SetAudioLister, so the source gets the
 * clamped value and not the caller's argument.
 */
#include "audio_haptics/qz_music_manager.hpp"

#include "audio_haptics/qz_sound_manager.hpp"
#include "platform/singleton.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {
constexpr const char* kMusicVolumeKey = "MUSIC_VOLUME";
}  // namespace

fb::Ref<QZMusicManager> QZMusicManager::Instance;

void QZMusicManager::describe(fb::TypeBuilder<QZMusicManager>& t) {
  t.FB_OP(SetMusic).FB_OP(setMUSIC_VOLUME);
}

FB_REGISTER_COMPONENT(QZMusicManager)

void QZMusicManager::onCreate() {
  // A duplicate has to leave here, before it is kept across loads or touches a source.
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  audioSource = getComponent<fb::AudioSource>();
  if (!audioSource) engine().log("QZMusicManager on '" + gameObject().path() + "' has no AudioSource; no music");
  SetAudioLister();
}

float QZMusicManager::MUSIC_VOLUME() const { return detail::readVolume(*this, kMusicVolumeKey, reportedBadVolume_); }

void QZMusicManager::setMUSIC_VOLUME(float value) {
  detail::writeVolume(*this, kMusicVolumeKey, value);
  SetAudioLister();
}

bool QZMusicManager::IsMusicEnabled() const { return MUSIC_VOLUME() > 0; }

void QZMusicManager::SetMusic(bool enabled) { setMUSIC_VOLUME(enabled ? 1.0f : 0.0f); }

void QZMusicManager::SetAudioLister() {
  // Without a source the setting is still stored.
  if (audioSource) audioSource->setVolume(MUSIC_VOLUME());
}

}  // namespace game
