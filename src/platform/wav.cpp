/*
 * Turns WAV data into AudioClip objects, either decoded at once from memory or read from disk on
 * demand. Both loaders run the same chunk walk, which checks the format and finds where the sound
 * lies; they differ only in the reader they hand it. decodeWav then converts the samples straight
 * away, while loadWav keeps just the path, offset and size. For such a clip the first pcm() call
 * opens the file again and fills the samples, so the file must still be there, unchanged, at that
 * time.
 */
#include "platform/wav.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace fb {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;  // PCM when its sub-format says so
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;
// Caps the stack buffer for a format chunk. readFormat looks no further than byte 26, so cutting a
// longer chunk here loses nothing it uses.
constexpr std::size_t kLongestFormatChunk = 1024;

std::uint32_t u32(const unsigned char* p) {
  // Little-endian. The top byte is widened to unsigned first, since a byte of 128 or more shifted
  // by 24 would not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

struct Format {
  int channels = 0, rate = 0, bits = 0, blockAlign = 0;
};

// Where the sound is in the file and how to read it.
struct Layout {
  Format format;
  std::size_t dataOffset = 0, dataSize = 0;
};

// Reads the "fmt " chunk; returns an empty string or what is wrong with it.
std::string readFormat(const unsigned char* body, std::size_t size, Format& format) {
  if (size < 16) return "the format chunk is " + std::to_string(size) + " bytes, shorter than 16";
  std::uint16_t tag = u16(body);
  if (tag == kFormatExtensible) {
    // The sub-format tag sits at bytes 24 and 25, so 26 bytes is the least that can be read.
    if (size < 26) return "the extensible format chunk is too short for its sub-format";
    tag = u16(body + 24);  // first two bytes of the sub-format GUID
  }
  if (tag != kFormatPcm) return "only PCM WAV files are supported (format " + std::to_string(tag) + ")";
  format.channels = u16(body + 2);
  format.rate = static_cast<int>(u32(body + 4) & 0x7fffffff);
  format.blockAlign = u16(body + 12);
  format.bits = u16(body + 14);
  if (format.channels < 1 || format.channels > 2)
    return "only mono and stereo are supported (" + std::to_string(format.channels) + " channels)";
  if (format.bits != 8 && format.bits != 16)
    return "only 8- and 16-bit samples are supported (" + std::to_string(format.bits) + "-bit)";
  if (format.rate < 1000 || format.rate > 192000)
    return "sample rate " + std::to_string(format.rate) + " is out of range";
  // Stereo at 16 bits must give 2 * 16 / 8 = 4. convertSamples computes its frame size from
  // channels and bits and relies on this match.
  if (format.blockAlign != format.channels * format.bits / 8)
    return "block alignment " + std::to_string(format.blockAlign) + " does not match " +
           std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
  return {};
}

// Walks the chunks of `size` bytes that `read(at, count, out)` hands out, without reading the
// samples; returns an empty string or what is wrong.
template <class Read>
std::string scanChunks(Read&& read, std::size_t size, Layout& layout) {
  unsigned char header[12];
  if (size < 12 || !read(0, 12, header) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return "not a WAV file (no RIFF/WAVE header)";
  bool haveFormat = false, haveData = false;
  // The condition leaves room for a chunk's 8-byte head, which also keeps size - at - 8 below from
  // wrapping under zero.
  for (std::size_t at = 12; at + 8 <= size;) {
    unsigned char head[8];
    if (!read(at, 8, head)) return "cannot be read at byte " + std::to_string(at);
    const std::string id(reinterpret_cast<const char*>(head), 4);
    const std::size_t chunkSize = u32(head + 4);
    if (chunkSize > size - at - 8) {
      // An overrunning chunk is an error if it is sound data, or if the format or the sound has
      // not been found yet.
      if (id == "data" || !haveData || !haveFormat)
        return "the '" + id + "' chunk at byte " + std::to_string(at) + " says " + std::to_string(chunkSize) +
               " bytes but only " + std::to_string(size - at - 8) + " follow (truncated?)";
      break;  // a cut-off trailing chunk after the sound itself (tags, cue points) costs nothing
    }
    if (id == "fmt ") {
      unsigned char body[kLongestFormatChunk];
      const std::size_t kept = std::min(chunkSize, kLongestFormatChunk);
      if (!read(at + 8, kept, body)) return "cannot be read at byte " + std::to_string(at + 8);
      // Gets the chunk's stated size, not the kept count. The two differ only above 1024 bytes,
      // where both pass the length checks.
      if (std::string problem = readFormat(body, chunkSize, layout.format); !problem.empty()) return problem;
      haveFormat = true;
    } else if (id == "data" && !haveData) {
      layout.dataOffset = at + 8;
      layout.dataSize = chunkSize;
      haveData = true;
    }
    // Chunks are padded to even length: a 5-byte chunk at byte 12 puts the next at 12 + 8 + 5 + 1
    // = 26.
    at += 8 + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat) return "no format chunk";
  if (!haveData) return "no data chunk";
  return {};
}

void convertSamples(const unsigned char* data, std::size_t size, int channels, int bits,
                    std::vector<std::int16_t>& samples) {
  // A partial frame at the end carries no whole sample for every channel: it is dropped.
  const std::size_t blockAlign = static_cast<std::size_t>(channels * bits / 8);
  // Counts samples over all channels. With 10 bytes of 16-bit stereo, 10 / 4 gives 2 whole frames,
  // so 4 samples, and the last 2 bytes are left out.
  const std::size_t count = size / blockAlign * static_cast<std::size_t>(channels);
  samples.resize(count);
  if (bits == 16) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(u16(data + i * 2));
  } else {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
  }
}

std::shared_ptr<AudioClip> clipOf(const Layout& layout) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = layout.format.rate;
  clip->channels = layout.format.channels;
  clip->source.offset = layout.dataOffset;
  clip->source.bytes = layout.dataSize;
  clip->source.bitsPerSample = layout.format.bits;
  return clip;
}

}  // namespace

double AudioClip::seconds() const {
  if (channels < 1 || sampleRate < 1) return 0;
  // A file-backed clip is measured by its byte count, so its length is known before any sample is
  // loaded. For example, 176400 bytes of 16-bit stereo at 44100 Hz are 88200 samples, 44100
  // frames, one second.
  const std::size_t count =
      source.file.empty() ? samples.size() : source.bytes / static_cast<std::size_t>(source.bitsPerSample / 8);
  return double(count / static_cast<std::size_t>(channels)) / double(sampleRate);
}

const std::vector<std::int16_t>& AudioClip::pcm() const {
  // Returns at once when the samples are already loaded, when there is no file to load from, or
  // when an earlier read failed; a recorded problem stops further attempts and leaves the result
  // empty.
  if (!samples.empty() || source.file.empty() || !problem.empty()) return samples;
  std::ifstream in(source.file, std::ios::binary);
  std::string bytes(source.bytes, '\0');
  in.seekg(static_cast<std::streamoff>(source.offset));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    problem = source.file + ": its samples cannot be read (changed since it was loaded?)";
    return samples;
  }
  convertSamples(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), channels, source.bitsPerSample,
                 samples);
  return samples;
}

std::shared_ptr<AudioClip> decodeWav(const std::string& bytes, const std::string& where, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Does no bounds check of its own: scanChunks compares each range with the size before asking
  // for it.
  auto read = [&](std::size_t at, std::size_t count, unsigned char* out) {
    std::memcpy(out, data + at, count);
    return true;
  };
  Layout layout;
  if (std::string problem = scanChunks(read, bytes.size(), layout); !problem.empty()) {
    error = where + ": " + problem;
    return nullptr;
  }
  auto clip = clipOf(layout);
  convertSamples(data + layout.dataOffset, layout.dataSize, clip->channels, layout.format.bits, clip->samples);
  // Clearing the source marks the clip as held in memory, so seconds() counts its samples and
  // pcm() never looks for a file.
  clip->source = {};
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
  // tellg gives -1 on failure, so the sign is tested before the cast to unsigned.
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxFileBytes) {
    error = path + ": cannot be read as a sound (size unknown or over 1 GiB)";
    return nullptr;
  }
  auto read = [&](std::size_t at, std::size_t count, unsigned char* out) {
    in.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count)));
  };
  Layout layout;
  if (std::string problem = scanChunks(read, static_cast<std::size_t>(length), layout); !problem.empty()) {
    error = path + ": " + problem;
    return nullptr;
  }
  auto clip = clipOf(layout);
  // Set only after the scan succeeds. The path is what makes pcm() and seconds() treat the clip as
  // file-backed.
  clip->source.file = path;
  return clip;
}

}  // namespace fb
