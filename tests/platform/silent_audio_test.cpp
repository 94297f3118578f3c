/*
 * Checks an audio device that makes no sound but works out from the time given to `update` when a
 * voice would end. Tests build a clip of known length, play it, move the clock to either side of
 * the expected end and ask `isPlaying`. Pausing, pitch, looping and stopping change that end, and
 * `played()` keeps the names in order of play.
 */
#include "platform/headless/silent_audio.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fb {
namespace {

// Sizes the clip so that its length is `seconds` whatever the channel count: 0.5 s gives 4000
// samples in mono and 8000 in stereo. The samples are all zero, since only their number matters.
std::shared_ptr<const AudioClip> clipOf(const std::string& name, double seconds, int channels = 1) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 8000;
  clip->channels = channels;
  clip->samples.resize(static_cast<std::size_t>(seconds * 8000 * channels));
  return clip;
}

TEST(SilentAudioTest, AOneShotEndsAtItsStartPlusLengthOverPitch) {
  struct Case {
    const char* name;
    double startAt;
    float pitch;
    int channels;
    // The start plus 0.5 s divided by the pitch: 0 + 0.5 / 0.5 is 1.0.
    double endsAt;
  };
  const Case cases[] = {
      {"normal pitch", 0, 1, 1, 0.5},
      {"started later", 10, 1, 1, 10.5},
      {"double pitch", 0, 2, 1, 0.25},
      {"half pitch", 0, 0.5f, 1, 1.0},
      {"stereo clip of the same length", 0, 1, 2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SilentAudioDevice device;
    // `play` takes no time, so a voice starts at the time of the last update.
    device.update(c.startAt);
    VoiceId voice = device.play(clipOf("button", 0.5, c.channels), {1, c.pitch, false});

    // One millisecond early it still plays; exactly at the end it no longer does.
    device.update(c.endsAt - 0.001);
    EXPECT_TRUE(device.isPlaying(voice));
    device.update(c.endsAt);
    EXPECT_FALSE(device.isPlaying(voice));
  }
}

TEST(SilentAudioTest, FrameStepsEndAOneShotOnTheFrameItsLengthIsReached) {
  SilentAudioDevice device;
  VoiceId voice = device.play(clipOf("button", 0.5), {});
  // Each time is computed from the frame number, not added up, so frame 30 is exactly 0.5 with no
  // rounding error.
  for (int frame = 1; frame < 30; ++frame) {
    device.update(frame / 60.0);
    ASSERT_TRUE(device.isPlaying(voice)) << "frame " << frame;
  }
  device.update(30 / 60.0);
  EXPECT_FALSE(device.isPlaying(voice));
}

TEST(SilentAudioTest, PauseFreezesProgress) {
  SilentAudioDevice device;
  VoiceId voice = device.play(clipOf("music", 1.0), {});
  device.update(0.4);
  device.setPaused(true);
  EXPECT_TRUE(device.paused());
  // The 4.6 s spent paused must not count as playing time.
  device.update(5.0);
  EXPECT_TRUE(device.isPlaying(voice));

  device.setPaused(false);
  device.update(5.59);
  EXPECT_TRUE(device.isPlaying(voice)) << "0.4 s played before the pause, 0.59 s after";
  // 0.4 s before the pause plus 0.6 s after it make up the full second.
  device.update(5.6);
  EXPECT_FALSE(device.isPlaying(voice));
}

TEST(SilentAudioTest, APitchChangeAppliesToTheRestOfTheClip) {
  SilentAudioDevice device;
  VoiceId voice = device.play(clipOf("engine", 1.0), {});
  device.update(0.5);
  device.setPitch(voice, 2);
  // Half the clip is left at 0.5 s; at pitch 2 it takes 0.25 s, so the end is at 0.75.
  device.update(0.74);
  EXPECT_TRUE(device.isPlaying(voice));
  device.update(0.75);
  EXPECT_FALSE(device.isPlaying(voice));
}

TEST(SilentAudioTest, ALoopRunsUntilStopped) {
  SilentAudioDevice device;
  VoiceId loop = device.play(clipOf("ambience", 0.5), {0.3f, 1, true});
  // Two hundred times the clip's length.
  device.update(100);
  EXPECT_TRUE(device.isPlaying(loop));
  device.setVolume(loop, 0.7f);
  EXPECT_EQ(device.voiceParams(loop)->volume, 0.7f);

  device.stop(loop);
  EXPECT_FALSE(device.isPlaying(loop));
  EXPECT_FALSE(device.voiceParams(loop).has_value());
}

TEST(SilentAudioTest, PlayedListsClipNamesInPlayOrder) {
  SilentAudioDevice device;
  VoiceId first = device.play(clipOf("button", 0.1), {});
  VoiceId second = device.play(clipOf("screw", 0.1), {});
  device.play(clipOf("button", 0.1), {});
  EXPECT_NE(first, second);
  // A name is listed when play begins, without an update, and repeats are kept.
  EXPECT_THAT(device.played(), testing::ElementsAre("button", "screw", "button"));
}

}  // namespace
}  // namespace fb
