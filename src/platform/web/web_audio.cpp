/*
 * Splits sound between C++ and the page: the C++ methods check and clamp arguments, while the
 * EM_JS functions act on the context, buffers and voices that the page keeps. Playing looks up or
 * makes the clip's buffer, then starts a source under a fresh voice id. Later calls pass only that
 * id, and a voice that has ended is simply absent from the page's map. A successful open must come
 * first, because the other calls use the context without testing for it.
 */
#include "platform/web/web_audio.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>

// The page's audio state lives in Module.fixbenchAudio, made by src/app/web/pre.js: the context,
// the decoded buffers by id and the sounding voices by id.
EM_JS(int, fb_audio_available, (), { return Module.fixbenchAudio && Module.fixbenchAudio.context ? 1 : 0; });

EM_JS(int, fb_audio_buffer, (const short* samples, int frames, int channels, int rate), {
  const audio = Module.fixbenchAudio;
  const buffer = audio.context.createBuffer(channels, frames, rate);
  for (let ch = 0; ch < channels; ++ch) {
    // HEAP16 counts in 16-bit units, so the byte address is halved. Samples are interleaved: in
    // stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7. Dividing by 32768 turns 16384 into 0.5.
    const out = buffer.getChannelData(ch);
    for (let i = 0; i < frames; ++i) out[i] = HEAP16[(samples >> 1) + i * channels + ch] / 32768;
  }
  audio.buffers.set(audio.nextBuffer, buffer);
  return audio.nextBuffer++;
});

EM_JS(void, fb_audio_forget, (int buffer), { Module.fixbenchAudio.buffers.delete(buffer); });

// A loop starts even before the unlock, so it is heard once the context runs. A skipped one-shot
// leaves no entry and reads as not playing.
EM_JS(void, fb_audio_play, (int voice, int buffer, float volume, float pitch, int loop), {
  const audio = Module.fixbenchAudio;
  // Before the first touch the context stands still: a one-shot would wait and sound late.
  if (!audio.unlocked && !loop) return;
  const source = audio.context.createBufferSource();
  source.buffer = audio.buffers.get(buffer);
  source.loop = !!loop;
  source.playbackRate.value = pitch;
  const gain = audio.context.createGain();
  gain.gain.value = volume;
  source.connect(gain).connect(audio.context.destination);
  source.onended = () => { audio.voices.delete(voice); };
  audio.voices.set(voice, {source, gain});
  source.start();
});

// The ended handler is cleared because stopping a source fires it too, after the entry has already
// gone.
EM_JS(void, fb_audio_stop, (int voice), {
  const v = Module.fixbenchAudio.voices.get(voice);
  if (!v) return;
  Module.fixbenchAudio.voices.delete(voice);
  v.source.onended = null;
  v.source.stop();
  v.source.disconnect();
});

// A negative volume or a zero pitch means "leave as is"; volume 0 has to stay usable as mute.
EM_JS(void, fb_audio_set, (int voice, float volume, float pitch), {
  const v = Module.fixbenchAudio.voices.get(voice);
  if (!v) return;
  if (volume >= 0) v.gain.gain.value = volume;
  if (pitch > 0) v.source.playbackRate.value = pitch;
});

EM_JS(int, fb_audio_playing, (int voice), { return Module.fixbenchAudio.voices.has(voice) ? 1 : 0; });

EM_JS(void, fb_audio_pause, (int paused), {
  const audio = Module.fixbenchAudio;
  audio.paused = !!paused;
  if (paused) audio.context.suspend();
  else if (audio.unlocked) audio.context.resume();
});

namespace fb {

std::unique_ptr<WebAudioDevice> WebAudioDevice::open(std::string& error) {
  if (!fb_audio_available()) {
    error = "the page has no Web Audio";
    return nullptr;
  }
  return std::unique_ptr<WebAudioDevice>(new WebAudioDevice());
}

WebAudioDevice::~WebAudioDevice() {
  for (auto& [_, buffer] : buffers_) fb_audio_forget(buffer.id);
}

// A buffer is made once per clip; a clip that has died frees its buffer when another takes its address.
int WebAudioDevice::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto found = buffers_.find(clip.get()); found != buffers_.end() && !found->second.clip.expired())
    return found->second.id;
  const std::vector<std::int16_t>& pcm = clip->pcm();
  // Integer division drops an incomplete last frame: 7 stereo samples make 3 frames.
  const int frames = int(pcm.size() / std::size_t(clip->channels));
  Buffer& buffer = buffers_[clip.get()];
  // Id 0 marks an entry just created by the lookup, with no older buffer to free.
  if (buffer.id) fb_audio_forget(buffer.id);
  buffer.clip = clip;
  buffer.id = fb_audio_buffer(pcm.data(), frames, clip->channels, clip->sampleRate);
  return buffer.id;
}

VoiceId WebAudioDevice::play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  // These checks keep the division in bufferFor from meeting zero channels and the page from being
  // asked for an empty buffer. Voice ids start at 1, so 0 can mean "nothing played".
  if (!clip || clip->pcm().empty() || clip->channels < 1 || clip->sampleRate < 1 ||
      clip->pcm().size() < std::size_t(clip->channels))
    return 0;
  const VoiceId id = nextVoice_++;
  fb_audio_play(int(id), bufferFor(clip), std::clamp(params.volume, 0.0f, 1.0f), std::max(params.pitch, 0.01f),
                params.loop ? 1 : 0);
  return id;
}

void WebAudioDevice::stop(VoiceId voice) { fb_audio_stop(int(voice)); }
void WebAudioDevice::setVolume(VoiceId voice, float volume) { fb_audio_set(int(voice), std::clamp(volume, 0.0f, 1.0f), 0); }
void WebAudioDevice::setPitch(VoiceId voice, float pitch) { fb_audio_set(int(voice), -1, std::max(pitch, 0.01f)); }
bool WebAudioDevice::isPlaying(VoiceId voice) const { return fb_audio_playing(int(voice)) != 0; }

void WebAudioDevice::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  fb_audio_pause(paused ? 1 : 0);
}

}  // namespace fb
