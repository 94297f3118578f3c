/*
 * Plays nothing and instead works out by arithmetic how far each voice has got. A voice holds an
 * anchor, and its position is computed from that on demand. Changes to pitch or pause state first
 * move the anchor to the present, while update advances the clock and drops finished voices.
 */
#include "platform/headless/silent_audio.hpp"

#include <algorithm>

namespace fb {

VoiceId SilentAudioDevice::play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
  played_.push_back(clip ? clip->name : std::string());
  VoiceId id = nextId_++;
  // A null clip uses up an id but gets no voice, so hasEnded can dereference the clip unchecked.
  if (clip) voices_[id] = Voice{std::move(clip), params, now_, 0};
  return id;
}

void SilentAudioDevice::stop(VoiceId voice) { voices_.erase(voice); }

void SilentAudioDevice::setVolume(VoiceId voice, float volume) {
  if (auto found = voices_.find(voice); found != voices_.end()) found->second.params.volume = volume;
}

void SilentAudioDevice::setPitch(VoiceId voice, float pitch) {
  auto found = voices_.find(voice);
  if (found == voices_.end()) return;
  // Without this the new pitch would apply back to the anchor: 2 s played at pitch 1, then pitch
  // 2, would jump to position 4.
  reanchor(found->second);
  found->second.params.pitch = pitch;
}

bool SilentAudioDevice::isPlaying(VoiceId voice) const { return voices_.count(voice) != 0; }

std::optional<VoiceParams> SilentAudioDevice::voiceParams(VoiceId voice) const {
  auto found = voices_.find(voice);
  if (found == voices_.end()) return std::nullopt;
  return found->second.params;
}

void SilentAudioDevice::setPaused(bool paused) {
  if (paused == paused_) return;
  // Must precede the flip, because positionNow depends on the old state; on resuming, this keeps
  // the paused time out of the position.
  for (auto& entry : voices_) reanchor(entry.second);
  paused_ = paused;
}

void SilentAudioDevice::update(double realtimeSeconds) {
  now_ = std::max(now_, realtimeSeconds);
  if (paused_) return;
  std::erase_if(voices_, [this](const auto& entry) { return hasEnded(entry.second); });
}

double SilentAudioDevice::positionNow(const Voice& voice) const {
  if (paused_) return voice.anchorPosition;
  return voice.anchorPosition + (now_ - voice.anchorTime) * std::max(0.0f, voice.params.pitch);
}

void SilentAudioDevice::reanchor(Voice& voice) {
  voice.anchorPosition = positionNow(voice);
  voice.anchorTime = now_;
}

// Compares clocks rather than summed positions, so a one-shot ends exactly at t + seconds / pitch.
bool SilentAudioDevice::hasEnded(const Voice& voice) const {
  // Also keeps zero out of the division below.
  if (voice.params.loop || voice.params.pitch <= 0) return false;
  double remaining = voice.clip->seconds() - voice.anchorPosition;
  return now_ >= voice.anchorTime + remaining / voice.params.pitch;
}

}  // namespace fb
