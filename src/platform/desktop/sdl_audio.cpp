/*
 * Mixes playing clips into interleaved stereo floats. SDL's audio thread pulls sound through
 * callback() into mix(), while play(), stop() and the setters change the shared voices and
 * settings under the device lock. SDL holds that lock around the callback, so mix() takes none
 * itself. An offline device has no SDL device behind it: locking does nothing and its owner calls
 * mix() directly.
 */
#include "platform/desktop/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace fb {

namespace {
void callback(void* self, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<float*>(stream);
  int frames = bytes / static_cast<int>(2 * sizeof(float));
  // mix() adds to the buffer or, when paused, leaves it alone, so it must start as silence.
  std::fill(out, out + frames * 2, 0.0f);
  static_cast<SdlAudioDevice*>(self)->mix(out, frames);
}
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = device.get();
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->device_ == 0) {
    error = SDL_GetError();
    // device_ is still 0, so the destructor will not undo the SDL_InitSubSystem above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  device->rate_ = have.freq;
  // Devices open paused; the callback may run from here on, so rate_ has to be set first.
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::offline(int sampleRate) {
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  device->rate_ = std::max(1, sampleRate);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioDevice::lock() const {
  if (device_) SDL_LockAudioDevice(device_);
}

void SdlAudioDevice::unlock() const {
  if (device_) SDL_UnlockAudioDevice(device_);
}

SdlAudioDevice::Voice* SdlAudioDevice::find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const SdlAudioDevice::Voice* SdlAudioDevice::find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId SdlAudioDevice::play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  if (!clip || clip->pcm().empty() || clip->channels < 1 || clip->sampleRate < 1 ||
      clip->pcm().size() < std::size_t(clip->channels))
    return 0;
  lock();
  VoiceId id = nextId_++;
  // The pitch floor keeps each step above zero, so a one-shot still reaches its end.
  voices_.push_back({id, std::move(clip), 0, std::clamp(params.volume, 0.0f, 1.0f), std::max(params.pitch, 0.01f),
                     params.loop});
  unlock();
  return id;
}

void SdlAudioDevice::stop(VoiceId voice) {
  lock();
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
  unlock();
}

void SdlAudioDevice::setVolume(VoiceId voice, float volume) {
  lock();
  if (Voice* v = find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
  unlock();
}

void SdlAudioDevice::setPitch(VoiceId voice, float pitch) {
  lock();
  if (Voice* v = find(voice)) v->pitch = std::max(pitch, 0.01f);
  unlock();
}

bool SdlAudioDevice::isPlaying(VoiceId voice) const {
  lock();
  // A one-shot counts as playing until the mix() that runs past its end removes it.
  bool playing = find(voice) != nullptr;
  unlock();
  return playing;
}

void SdlAudioDevice::setPaused(bool paused) {
  lock();
  paused_ = paused;
  unlock();
}

void SdlAudioDevice::mix(float* out, int frames) {
  if (paused_) return;
  std::erase_if(voices_, [&](Voice& v) { return !mixVoice(v, out, frames); });
  // Clamped after the voices are summed: two at 0.7 make 1.4, which becomes 1.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

/// Adds the voice into `out` with linear resampling; false once a one-shot has ended.
bool SdlAudioDevice::mixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const std::size_t clipFrames = clip.samples.size() / static_cast<std::size_t>(clip.channels);
  // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 advances by 0.5.
  const double step = double(clip.sampleRate) / double(rate_) * v.pitch;
  const float scale = v.volume / 32768.0f;
  for (int i = 0; i < frames; ++i) {
    if (v.position >= double(clipFrames)) {
      if (!v.loop) return false;
      // Subtracting keeps the fraction, so the loop stays in time: 1000.5 in a 1000-frame clip
      // resumes at 0.5.
      v.position -= double(clipFrames);
    }
    std::size_t a = static_cast<std::size_t>(v.position);
    // The last frame blends into the first when looping and into itself otherwise, so b stays
    // inside the clip.
    std::size_t b = a + 1 < clipFrames ? a + 1 : (v.loop ? 0 : a);
    float t = static_cast<float>(v.position - double(a));
    for (int ch = 0; ch < 2; ++ch) {
      int src = clip.channels == 2 ? ch : 0;
      float sa = clip.samples[a * clip.channels + src];
      float sb = clip.samples[b * clip.channels + src];
      out[i * 2 + ch] += (sa + (sb - sa) * t) * scale;
    }
    v.position += step;
  }
  return true;
}

}  // namespace fb
