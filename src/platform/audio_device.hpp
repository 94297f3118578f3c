#pragma once
// What the engine asks of a sound output. Audio sources (platform/audio.hpp) drive voices here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fb {

/// Sound as interleaved 16-bit samples. One from a WAV file has its format and length read from
/// the file's header when it loads; its samples are read when an audio device first plays it, so a
/// run on the silent device decodes no sound.
struct AudioClip {
  std::string name;  // as authored ("button" for content/sounds/button.wav)
  int sampleRate = 44100;
  int channels = 1;
  mutable std::vector<std::int16_t> samples;  // given for a clip made in memory, else filled by pcm()
  struct FileData {
    std::string file;  // "" for a clip made in memory
    std::size_t offset = 0, bytes = 0;
    int bitsPerSample = 16;
  } source;
  mutable std::string problem;  // why the file's samples could not be read, once pcm() has tried

  double seconds() const;
  /// The samples, read from the file on the first call (on the thread that plays the clip, before
  /// any mixer sees it); empty, with `problem` saying why, when the file no longer holds them.
  const std::vector<std::int16_t>& pcm() const;
};

using VoiceId = std::uint64_t;

struct VoiceParams {
  float volume = 1;  // source volume × one-shot scale, 0..1
  float pitch = 1;   // playback rate factor
  bool loop = false;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Starts a voice; voices overlap. Returns an id for later changes.
  virtual VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  /// Whether the voice is still sounding (a one-shot ends at its clip's end).
  virtual bool isPlaying(VoiceId voice) const = 0;
  /// The global pause of all audio.
  virtual void setPaused(bool paused) = 0;
  virtual bool paused() const = 0;
  /// Advances the device's notion of time (the silent device ends one-shots by it).
  virtual void update(double realtimeSeconds) = 0;
};

}  // namespace fb
