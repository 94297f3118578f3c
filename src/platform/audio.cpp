/*
 * Turns a component's play, stop, volume and pitch calls into voices on the engine's audio device.
 * One voice belongs to play() and is replaced by the next play(), while one-shots collect in a
 * list and overlap. Both kinds take their volume from the same clamped product, and disabling the
 * component stops them all.
 */
#include "platform/audio.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "platform/engine.hpp"

namespace fb {

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.FB_FIELD(clip)
      .FB_FIELD(volume)
      .FB_FIELD(pitch)
      .FB_FIELD(loop)
      .FB_FIELD(playOnAwake);
}

FB_REGISTER_COMPONENT(AudioSource)

// A source that is not active and enabled plays nothing: disabling it would never stop the sound.
void AudioSource::play() {
  if (!clip || !isActiveAndEnabled()) return;
  // The old voice must stop before its id is overwritten, or nothing here could reach it any more.
  stopVoice(voice_);
  float v = effectiveVolume(1);
  voice_ = engine().audio().play(clip, VoiceParams{v, pitch, loop});
  traceSound(*clip, v);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  // Ended one-shots are dropped only here and in stop(), which keeps the list from growing with
  // each sound.
  forgetEndedOneShots();
  float scale = std::max(0.0f, volumeScale);
  float v = effectiveVolume(scale);
  // The raw scale is stored, not the clamped product. At volume 0.5 and scale 1.5 the voice starts
  // at 0.75, and a later setVolume(1) gives 1.5, clamped to 1.
  oneShots_.push_back({engine().audio().play(oneShot, VoiceParams{v, pitch, false}), scale});
  traceSound(*oneShot, v);
}

void AudioSource::stop() {
  // Asked before the voice is stopped, while the device can still say it was sounding. One-shots
  // leave no such record.
  if (voice_ && clip && engine().audio().isPlaying(voice_))
    if (auto* t = engine().trace()) t->record("soundStopped", {{"clip", clip->name}, {"object", gameObject().path()}});
  stopVoice(voice_);
  for (const OneShot& shot : oneShots_) stopVoice(shot.voice);
  voice_ = 0;
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  const AudioDevice& device = engine().audio();
  if (voice_ && device.isPlaying(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& shot) { return device.isPlaying(shot.voice); });
}

void AudioSource::setVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  AudioDevice& device = engine().audio();
  if (voice_) device.setVolume(voice_, effectiveVolume(1));
  // Each one-shot keeps its own loudness relative to the source.
  for (const OneShot& shot : oneShots_) device.setVolume(shot.voice, effectiveVolume(shot.scale));
}

void AudioSource::setPitch(float p) {
  pitch = p;
  AudioDevice& device = engine().audio();
  if (voice_) device.setPitch(voice_, pitch);
  for (const OneShot& shot : oneShots_) device.setPitch(shot.voice, pitch);
}

// Authored values outside what a voice accepts are named once and brought into range.
void AudioSource::onCreate() {
  if (volume < 0 || volume > 1) {
    engine().log(fmt::format("AudioSource on '{}': volume {} is outside 0..1; clamped", gameObject().path(), volume));
    volume = std::clamp(volume, 0.0f, 1.0f);
  }
  if (pitch < 0) {
    engine().log(fmt::format("AudioSource on '{}': pitch {} is negative; using 0", gameObject().path(), pitch));
    pitch = 0;
  }
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

// Clamped after multiplying, so a scale above 1 can lift a quiet source but the device never gets
// more than 1.
float AudioSource::effectiveVolume(float scale) const { return std::clamp(volume * scale, 0.0f, 1.0f); }

void AudioSource::stopVoice(VoiceId voice) {
  if (voice) engine().audio().stop(voice);
}

void AudioSource::forgetEndedOneShots() {
  const AudioDevice& device = engine().audio();
  std::erase_if(oneShots_, [&](const OneShot& shot) { return !device.isPlaying(shot.voice); });
}

void AudioSource::traceSound(const AudioClip& played, float v) {
  if (auto* t = engine().trace())
    t->record("sound", {{"clip", played.name}, {"object", gameObject().path()}, {"volume", double(v)}});
}

}  // namespace fb
