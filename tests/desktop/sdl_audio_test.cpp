// The desktop mixer, driven by hand: an offline device mixes only when the test asks it to.
#include "platform/desktop/sdl_audio.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fb {
namespace {

using ::testing::ElementsAreArray;
using ::testing::FloatEq;
using ::testing::Pointwise;

constexpr int kRate = 8000;

// By default a clip is mono at the device's own rate, so at pitch 1 each sample becomes one output
// frame. With two channels the samples are interleaved left, right.
std::shared_ptr<const AudioClip> clip(std::vector<std::int16_t> samples, int channels = 1, int rate = kRate) {
  auto c = std::make_shared<AudioClip>();
  c->name = "test";
  c->channels = channels;
  c->sampleRate = rate;
  c->samples = std::move(samples);
  return c;
}

// Mixes `frames` stereo frames into silence, as the audio callback does.
std::vector<float> mix(SdlAudioDevice& device, int frames) {
  // Two floats per frame, left then right. Starting from zeros means whatever the tests read was
  // added by the mixer.
  std::vector<float> out(std::size_t(frames) * 2, 0.0f);
  device.mix(out.data(), frames);
  return out;
}

std::vector<float> left(const std::vector<float>& stereo) {
  std::vector<float> out;
  // Even indexes are the left side. Mono clips sound the same on both sides, so the tests using
  // them compare this half only.
  for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// Samples are scaled by 1/32768, so 16384 / 32768 gives exactly 0.5 and the expected floats carry
// no rounding.
const std::int16_t kHalf = 16384;   // 0.5 of full scale
const std::int16_t kQuarter = 8192;  // 0.25

// The device runs at the clips' default rate, so resampling happens only where a test sets a pitch
// or a clip rate. Each test gets a fresh device with no voices.
class SdlAudioMixTest : public ::testing::Test {
 protected:
  std::unique_ptr<SdlAudioDevice> device_ = SdlAudioDevice::offline(kRate);
};

TEST_F(SdlAudioMixTest, AOneShotPlaysItsSamplesOnBothSidesThenEnds) {
  VoiceId voice = device_->play(clip({kHalf, -kQuarter, kQuarter}), {});
  // Four frames are asked of a three-sample clip: the fourth must stay silent, and reaching it is
  // what ends the voice.
  std::vector<float> out = mix(*device_, 4);
  EXPECT_THAT(out, Pointwise(FloatEq(), std::vector<float>{0.5f, 0.5f, -0.25f, -0.25f, 0.25f, 0.25f, 0, 0}));
  EXPECT_FALSE(device_->isPlaying(voice));
}

TEST_F(SdlAudioMixTest, IsPlayingUntilTheMixerPassesTheEnd) {
  VoiceId voice = device_->play(clip({kHalf, kHalf, kHalf}), {});
  // Two of three samples are used, so the voice is still alive. The next two frames run past the
  // end and finish it.
  mix(*device_, 2);
  EXPECT_TRUE(device_->isPlaying(voice));
  mix(*device_, 2);
  EXPECT_FALSE(device_->isPlaying(voice));
}

TEST_F(SdlAudioMixTest, StereoClipsKeepTheirSides) {
  device_->play(clip({kHalf, -kHalf, kQuarter, -kQuarter}, 2), {});
  EXPECT_THAT(mix(*device_, 2), Pointwise(FloatEq(), std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f}));
}

TEST_F(SdlAudioMixTest, VoicesOverlapAndTheSumIsClipped) {
  device_->play(clip({kHalf, kHalf}), {});
  device_->play(clip({kQuarter, 32767}), {});
  device_->play(clip({0, 32767}), {});
  // Frame 0 sums to 0.5 + 0.25 + 0 = 0.75. Frame 1 would be about 0.5 + 1 + 1 = 2.5 and is cut to
  // 1.
  EXPECT_THAT(left(mix(*device_, 2)), Pointwise(FloatEq(), std::vector<float>{0.75f, 1.0f}));
}

TEST_F(SdlAudioMixTest, VolumeScalesAndCanChangeWhilePlaying) {
  // The options are volume, pitch and loop, in that order.
  VoiceId voice = device_->play(clip({kHalf, kHalf, kHalf}), {0.5f, 1, false});
  std::vector<float> first = left(mix(*device_, 1));
  device_->setVolume(voice, 1);
  std::vector<float> second = left(mix(*device_, 1));
  // An unclamped 7 would give 0.5 * 7 = 3.5, cut to 1 by the mixer. Hearing 0.5 shows that the
  // volume itself stops at 1.
  device_->setVolume(voice, 7);  // beyond full: clamped
  std::vector<float> third = left(mix(*device_, 1));
  EXPECT_FLOAT_EQ(first[0], 0.25f);
  EXPECT_FLOAT_EQ(second[0], 0.5f);
  EXPECT_FLOAT_EQ(third[0], 0.5f);
}

// The read position moves by pitch * clipRate / kRate per frame. At pitch 2 it visits 0, 2 and 4,
// the last past the end and so silent. A step of 0.5, from either the pitch or the clip rate,
// visits 0, 0.5, 1, 1.5 and 2, and the halves give midpoints such as (0 + 0.25) / 2 = 0.125.
TEST_F(SdlAudioMixTest, PitchAndSampleRateResampleLinearly) {
  struct Case {
    const char* name;
    float pitch;
    int clipRate;
    std::vector<float> expected;
  };
  // The clip ramps 0, 0.25, 0.5, 0.75 of full scale.
  const Case cases[] = {
      {"double pitch skips every other sample", 2, kRate, {0, 0.5f, 0}},
      {"half pitch adds midpoints", 0.5f, kRate, {0, 0.125f, 0.25f, 0.375f, 0.5f}},
      {"a clip at half the output rate plays at its own speed", 1, kRate / 2, {0, 0.125f, 0.25f, 0.375f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own device: five frames at half speed leave the voice in the middle of
    // its clip, and it would sound into the next case.
    auto device = SdlAudioDevice::offline(kRate);
    device->play(clip({0, kQuarter, kHalf, 24576}, 1, c.clipRate), {1, c.pitch, false});
    EXPECT_THAT(left(mix(*device, int(c.expected.size()))), Pointwise(FloatEq(), c.expected));
  }
}

TEST_F(SdlAudioMixTest, ALoopingVoiceWrapsAroundUntilStopped) {
  VoiceId voice = device_->play(clip({kHalf, kQuarter}), {1, 1, true});
  // Five frames of a two-sample loop stop mid-clip, with 0.25 due next. The zeros after the stop
  // therefore come from stopping, not from a quiet spot in the clip.
  EXPECT_THAT(left(mix(*device_, 5)), Pointwise(FloatEq(), std::vector<float>{0.5f, 0.25f, 0.5f, 0.25f, 0.5f}));
  EXPECT_TRUE(device_->isPlaying(voice));
  device_->stop(voice);
  EXPECT_FALSE(device_->isPlaying(voice));
  EXPECT_THAT(left(mix(*device_, 2)), Pointwise(FloatEq(), std::vector<float>{0, 0}));
}

TEST_F(SdlAudioMixTest, APauseIsSilentAndResumesWhereItStopped) {
  VoiceId voice = device_->play(clip({kHalf, kQuarter, kHalf}), {});
  mix(*device_, 1);
  device_->setPaused(true);
  EXPECT_TRUE(device_->paused());
  // Paused frames are silent and do not move the voice: after three of them it goes on with its
  // second sample, 0.25.
  EXPECT_THAT(left(mix(*device_, 3)), Pointwise(FloatEq(), std::vector<float>{0, 0, 0}));
  EXPECT_TRUE(device_->isPlaying(voice));
  device_->setPaused(false);
  EXPECT_THAT(left(mix(*device_, 2)), Pointwise(FloatEq(), std::vector<float>{0.25f, 0.5f}));
}

TEST_F(SdlAudioMixTest, ClipsWithNothingToPlayNeverSound) {
  // This clip has samples but no channels, so an empty sample list is not the only thing the
  // device must check for.
  auto noChannels = std::make_shared<AudioClip>();
  noChannels->channels = 0;
  noChannels->samples = {kHalf, kHalf};
  for (const std::shared_ptr<const AudioClip>& c : {std::shared_ptr<const AudioClip>(), clip({}),
                                                    std::shared_ptr<const AudioClip>(noChannels)}) {
    // Null, empty and channel-less clips are all accepted by play(), which still returns an id.
    // That id must read as not playing at once, before any mixing.
    VoiceId voice = device_->play(c, {});
    EXPECT_FALSE(device_->isPlaying(voice));
  }
  EXPECT_THAT(left(mix(*device_, 2)), Pointwise(FloatEq(), std::vector<float>{0, 0}));
}

}  // namespace
}  // namespace fb
