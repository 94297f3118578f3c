#pragma once
// WAV files (RIFF/WAVE, PCM 8 or 16 bit, mono or stereo) to AudioClips, without any audio library.
#include <memory>
#include <string>

#include "platform/audio_device.hpp"

namespace fb {

/// Reads the file's header; the samples are read on the clip's first pcm(). Null with `error`
/// naming the file and what is wrong when the file is missing or not such a WAV.
std::shared_ptr<AudioClip> loadWav(const std::string& path, std::string& error);
/// The same from bytes already in memory, samples and all; `where` names them in errors.
std::shared_ptr<AudioClip> decodeWav(const std::string& bytes, const std::string& where, std::string& error);

}  // namespace fb
