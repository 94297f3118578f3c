#include "platform/wav.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fb {

namespace {
std::uint32_t u32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  int channels = 0, rate = 0, bits = 0;
};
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
  const unsigned char* samples = nullptr;
  std::size_t sampleBytes = 0;
  for (std::size_t at = 12; at + 8 <= size;) {
    std::uint32_t chunk = u32(data + at + 4);
    const unsigned char* body = data + at + 8;
    if (chunk > size - at - 8) return fail("a chunk runs past the end of the file (truncated?)");
    if (std::memcmp(data + at, "fmt ", 4) == 0) {
      if (chunk < 16) return fail("the format chunk is too short");
      if (u16(body) != 1) return fail("only PCM WAV files are supported (format " + std::to_string(u16(body)) + ")");
      format = {u16(body + 2), static_cast<int>(u32(body + 4)), u16(body + 14)};
    } else if (std::memcmp(data + at, "data", 4) == 0) {
      samples = body;
      sampleBytes = chunk;
    }
    at += 8 + chunk + (chunk & 1);
  }
  if (format.channels == 0) return fail("no format chunk");
  if (!samples) return fail("no data chunk");
  if (format.channels < 1 || format.channels > 2) return fail("only mono and stereo are supported");
  if (format.bits != 8 && format.bits != 16) return fail("only 8- and 16-bit samples are supported");
  if (format.rate < 1000 || format.rate > 192000) return fail("sample rate " + std::to_string(format.rate) + " is out of range");

  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = format.rate;
  clip->channels = format.channels;
  if (format.bits == 16) {
    clip->samples.resize(sampleBytes / 2);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
      clip->samples[i] = static_cast<std::int16_t>(u16(samples + i * 2));
  } else {
    clip->samples.resize(sampleBytes);
    for (std::size_t i = 0; i < sampleBytes; ++i) clip->samples[i] = static_cast<std::int16_t>((samples[i] - 128) << 8);
  }
  clip->samples.resize(clip->samples.size() - clip->samples.size() % static_cast<std::size_t>(format.channels));
  return clip;
}

std::shared_ptr<AudioClip> loadWav(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (missing or no permission)";
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return decodeWav(bytes.str(), path, error);
}

}  // namespace fb
