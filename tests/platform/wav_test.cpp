/*
 * Builds WAV files byte by byte in strings and checks what the loader and the decoder make of
 * them. The helpers nest: little-endian integers go into chunk bodies, bodies into chunks, chunks
 * into a RIFF container, so a test can bend one field and keep the rest valid. Tests on the
 * fixture go through loadWav and a temporary file, while the others hand bytes straight to
 * decodeWav. Good input is judged by the clip's format and samples, bad input by the text left in
 * the error string.
 */
#include "platform/wav.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Low byte first, as RIFF stores integers. Bits above the sixteenth are dropped, so 0xFFFE is
// written as FE FF.
void putU16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void putU32(std::string& out, std::uint32_t v) {
  putU16(out, v & 0xffff);
  putU16(out, v >> 16);
}

// The length field counts the body alone. An odd body gets a pad byte that the length leaves out:
// "abc" gives a length of 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
std::string chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  putU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

std::string fmtBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
  std::string body;
  putU16(body, tag);
  putU16(body, channels);
  putU32(body, rate);
  // Byte rate and block alignment follow from the other fields: 2 channels of 16 bits at 22050 Hz
  // give 88200 bytes a second and 4 bytes a frame.
  putU32(body, rate * channels * bits / 8);
  putU16(body, channels * bits / 8);
  putU16(body, bits);
  return body;
}

std::string riff(const std::string& chunks) {
  std::string out = "RIFF";
  // The RIFF size covers "WAVE" (the 4) and the chunks, but not the eight bytes of tag and size
  // before them.
  putU32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
}

std::string samples16(std::initializer_list<int> values) {
  std::string out;
  // The cast wraps negative values and the mask keeps their 16-bit two's complement: -1 becomes
  // 0xFFFF and -32768 becomes 0x8000.
  for (int v : values) putU16(out, static_cast<unsigned>(v) & 0xffff);
  return out;
}

class WavFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_;
  }
  // Removing a file that does not exist is no error here, which the missing-file test relies on,
  // as it writes none.
  void TearDown() override { std::filesystem::remove(path_); }

  // The test's name is part of the path, so tests of this fixture do not share a file.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("fixbench_wav_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                          .string();
};

TEST_F(WavFileTest, ReadsA16BitStereoFileSampleForSample) {
  std::string path = write(riff(chunk("fmt ", fmtBody(1, 2, 22050, 16)) +
                                chunk("data", samples16({0, -1, 32767, -32768, 1234, -4321}))));
  std::string error;
  auto clip = loadWav(path, error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 2);
  // Six samples over two channels are three frames.
  EXPECT_DOUBLE_EQ(clip->seconds(), 3.0 / 22050);
  EXPECT_THAT(clip->pcm(), ElementsAre(0, -1, 32767, -32768, 1234, -4321));
}

TEST_F(WavFileTest, AMissingFileIsNamedInTheError) {
  std::string error;
  EXPECT_FALSE(loadWav(path_, error));
  EXPECT_THAT(error, HasSubstr(path_));
}

TEST(WavDecodeTest, Widens8BitUnsignedSamplesAroundTheMidpoint) {
  // The explicit length is needed because the literal begins with a NUL, which would otherwise end
  // the string at once.
  std::string bytes = riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", std::string("\x00\x80\xff", 3)));
  std::string error;
  auto clip = decodeWav(bytes, "beep.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 1);
  // Each byte maps to (value - 128) * 256: 0 gives -32768, 128 gives 0 and 255 gives 127 * 256 =
  // 32512.
  EXPECT_THAT(clip->samples, ElementsAre(-32768, 0, 32512));
}

TEST(WavDecodeTest, SkipsOtherChunksIncludingOddSizedOnesWithTheirPadByte) {
  // Both skipped chunks have odd bodies. A reader that ignored the pad byte would look for the
  // next header one byte early and miss it.
  std::string bytes = riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("junk", "x") +
                           chunk("data", samples16({7, -7})));
  std::string error;
  auto clip = decodeWav(bytes, "tagged.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_THAT(clip->samples, ElementsAre(7, -7));
}

TEST(WavDecodeTest, AcceptsTheExtensibleHeaderWhenItsSubFormatIsPcm) {
  std::string body = fmtBody(0xFFFE, 1, 48000, 16);
  putU16(body, 22);          // extension size
  putU16(body, 16);          // valid bits
  putU32(body, 4);           // channel mask
  putU16(body, 1);           // sub-format GUID starts with the PCM tag
  // Filler for the other 14 bytes of the sub-format, which brings the body to 16 + 2 + 22 = 40
  // bytes.
  body += std::string(14, '\x01');
  std::string error;
  auto clip = decodeWav(riff(chunk("fmt ", body) + chunk("data", samples16({5}))), "ext.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->sampleRate, 48000);
  EXPECT_THAT(clip->samples, ElementsAre(5));
}

TEST(WavDecodeTest, DropsATrailingPartialFrame) {
  // Three samples are 6 bytes and a stereo frame takes 4, so the last 2 bytes form half a frame,
  // dropped without an error.
  std::string bytes = riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", samples16({1, 2, 3})));
  std::string error;
  auto clip = decodeWav(bytes, "odd.wav", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_THAT(clip->samples, ElementsAre(1, 2));
}

TEST(WavDecodeTest, BrokenFilesGiveAnErrorNamingTheFileAndTheFault) {
  const std::string good = riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", samples16({1, 2, 3, 4})));
  std::string badAlign = fmtBody(1, 2, 8000, 16);
  // Offset 12 is the low byte of the block alignment, which is 4 for two 16-bit channels.
  badAlign[12] = 3;
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;
  };
  // The cuts add up header sizes: 12 for RIFF, 8 for a chunk header, 16 for the format body. Five
  // bytes of a following header are too few to count as a chunk, hence "no data chunk" and not
  // "truncated".
  const Case cases[] = {
      {"empty", "", "not a WAV file"},
      {"another format", std::string("OggS\0\0\0\0\0\0\0\0", 12), "not a WAV file"},
      {"RIFF but not WAVE", std::string("RIFF\4\0\0\0AVI ", 12), "not a WAV file"},
      {"cut inside the samples", good.substr(0, good.size() - 3), "truncated"},
      {"cut inside a chunk header", good.substr(0, 12 + 8 + 16 + 5), "no data chunk"},
      {"cut inside the format chunk", good.substr(0, 12 + 8 + 10), "truncated"},
      {"no format chunk", riff(chunk("data", samples16({1}))), "no format chunk"},
      {"no data chunk", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16))), "no data chunk"},
      {"float samples", riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", "")), "only PCM"},
      {"24-bit samples", riff(chunk("fmt ", fmtBody(1, 1, 8000, 24)) + chunk("data", "")), "24-bit"},
      {"six channels", riff(chunk("fmt ", fmtBody(1, 6, 8000, 16)) + chunk("data", "")), "6 channels"},
      {"zero channels", riff(chunk("fmt ", fmtBody(1, 0, 8000, 16)) + chunk("data", "")), "0 channels"},
      {"zero sample rate", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", "")), "sample rate 0"},
      {"short format chunk", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16).substr(0, 14)) + chunk("data", "")),
       "shorter than 16"},
      {"block alignment that lies", riff(chunk("fmt ", badAlign) + chunk("data", samples16({1, 2}))),
       "block alignment 3"},
      {"chunk size past the end", riff(chunk("fmt ", fmtBody(1, 1, 8000, 16))) + "data\xff\xff\xff\x7f\1\2",
       "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(decodeWav(c.bytes, "content/sounds/broken.wav", error));
    EXPECT_THAT(error, HasSubstr("content/sounds/broken.wav: "));
    EXPECT_THAT(error, HasSubstr(c.fault));
  }
}

}  // namespace
}  // namespace fb
