#include "platform/wav.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fb {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;  // PCM when its sub-format says so
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

std::uint32_t u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  int channels = 0, rate = 0, bits = 0, blockAlign = 0;
};

struct Chunk {
  const unsigned char* body;
  std::size_t size;
};

// Reads the "fmt " chunk; returns an empty string or what is wrong with it.
std::string readFormat(Chunk chunk, Format& format) {
  if (chunk.size < 16) return "the format chunk is " + std::to_string(chunk.size) + " bytes, shorter than 16";
  std::uint16_t tag = u16(chunk.body);
  if (tag == kFormatExtensible) {
    if (chunk.size < 26) return "the extensible format chunk is too short for its sub-format";
    tag = u16(chunk.body + 24);  // first two bytes of the sub-format GUID
  }
  if (tag != kFormatPcm) return "only PCM WAV files are supported (format " + std::to_string(tag) + ")";
  format.channels = u16(chunk.body + 2);
  format.rate = static_cast<int>(u32(chunk.body + 4) & 0x7fffffff);
  format.blockAlign = u16(chunk.body + 12);
  format.bits = u16(chunk.body + 14);
  if (format.channels < 1 || format.channels > 2)
    return "only mono and stereo are supported (" + std::to_string(format.channels) + " channels)";
  if (format.bits != 8 && format.bits != 16)
    return "only 8- and 16-bit samples are supported (" + std::to_string(format.bits) + "-bit)";
  if (format.rate < 1000 || format.rate > 192000)
    return "sample rate " + std::to_string(format.rate) + " is out of range";
  if (format.blockAlign != format.channels * format.bits / 8)
    return "block alignment " + std::to_string(format.blockAlign) + " does not match " +
           std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
  return {};
}

void convertSamples(Chunk data, const Format& format, AudioClip& clip) {
  // A partial frame at the end carries no whole sample for every channel: it is dropped.
  std::size_t frames = data.size / static_cast<std::size_t>(format.blockAlign);
  std::size_t count = frames * static_cast<std::size_t>(format.channels);
  clip.samples.resize(count);
  if (format.bits == 16) {
    for (std::size_t i = 0; i < count; ++i) clip.samples[i] = static_cast<std::int16_t>(u16(data.body + i * 2));
  } else {
    for (std::size_t i = 0; i < count; ++i) clip.samples[i] = static_cast<std::int16_t>((data.body[i] - 128) * 256);
  }
}

}  // namespace

std::shared_ptr<AudioClip> decodeWav(const std::string& bytes, const std::string& where, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = where + ": " + what;
    return nullptr;
  };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");

  Format format;
  bool haveFormat = false;
  const Chunk* samples = nullptr;
  Chunk dataChunk{nullptr, 0};
  for (std::size_t at = 12; at + 8 <= size;) {
    Chunk chunk{data + at + 8, u32(data + at + 4)};
    const char* id = reinterpret_cast<const char*>(data + at);
    if (chunk.size > size - at - 8) {
      if (std::memcmp(id, "data", 4) == 0 || !samples || !haveFormat)
        return fail("the '" + std::string(id, 4) + "' chunk at byte " + std::to_string(at) + " says " +
                    std::to_string(chunk.size) + " bytes but only " + std::to_string(size - at - 8) +
                    " follow (truncated?)");
      break;  // a cut-off trailing chunk after the sound itself (tags, cue points) costs nothing
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (std::string problem = readFormat(chunk, format); !problem.empty()) return fail(problem);
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0 && !samples) {
      dataChunk = chunk;
      samples = &dataChunk;
    }
    at += 8 + chunk.size + (chunk.size & 1);
  }
  if (!haveFormat) return fail("no format chunk");
  if (!samples) return fail("no data chunk");

  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = format.rate;
  clip->channels = format.channels;
  convertSamples(*samples, format, *clip);
  return clip;
}

std::shared_ptr<AudioClip> loadWav(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (missing or no permission)";
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  std::streamoff length = in.tellg();
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxFileBytes) {
    error = path + ": cannot be read as a sound (size unknown or over 1 GiB)";
    return nullptr;
  }
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return decodeWav(bytes.str(), path, error);
}

}  // namespace fb
