/*
 * Checks how an AudioSource turns play calls into voices, using a device that keeps a record
 * instead of making sound. Tests look at two views: sounding() holds the voices that are still
 * playing, while soundTrace() holds a line for each sound started. A stopped or replaced sound
 * therefore leaves the first view but stays in the second. Comparing the two tells a restart from
 * a sound that never began.
 */
#include "platform/audio.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/silent_audio.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

using test::EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a clip of zero samples; only its length matters here. At 100 samples per second, 0.5 s
// gives 50 samples, and the cast drops any fraction.
std::shared_ptr<const AudioClip> makeClip(std::string name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = 100;
  clip->samples.assign(static_cast<std::size_t>(seconds * 100), 0);
  return clip;
}

class AudioSourceTest : public EngineTest {
 protected:
  AudioSourceTest() {
    speaker = world().create("Speaker");
    source = speaker->addComponent<AudioSource>();
  }
  // A cast to a reference throws std::bad_cast if the engine runs on another device, so a wrong
  // setup fails at once.
  SilentAudioDevice& device() { return dynamic_cast<SilentAudioDevice&>(engine().audio()); }
  // The silent device numbers voices from 1 in play order, one per entry of played().
  std::vector<VoiceParams> sounding() {
    std::vector<VoiceParams> out;
    // Voice ids start at 1, hence the inclusive bound. A voice that has ended or been stopped
    // yields no parameters and is skipped; the rest stay in the order they started.
    for (VoiceId id = 1; id <= device().played().size(); ++id)
      if (auto params = device().voiceParams(id)) out.push_back(*params);
    return out;
  }
  std::vector<float> soundingVolumes() {
    std::vector<float> out;
    for (const VoiceParams& p : sounding()) out.push_back(p.volume);
    return out;
  }
  // Keeps the trace lines that report a sound, oldest first, whether or not that sound is still
  // playing.
  std::vector<std::string> soundTrace() const {
    std::vector<std::string> out;
    std::istringstream lines(trace());
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"sound\"") != std::string::npos) out.push_back(line);
    return out;
  }

  GameObject* speaker;
  AudioSource* source;
  // Music at 2 s outlasts the time any test steps through, while click at 0.5 s is short enough to
  // run out.
  std::shared_ptr<const AudioClip> music = makeClip("music", 2);
  std::shared_ptr<const AudioClip> click = makeClip("click", 0.5);
};

TEST_F(AudioSourceTest, PlayStartsTheClipWithTheSourceSettingsAndTracesIt) {
  source->clip = music;
  source->volume = 0.5f;
  source->pitch = 1.25f;
  source->loop = true;
  source->play();
  EXPECT_TRUE(source->isPlaying());
  ASSERT_EQ(sounding().size(), 1u);
  EXPECT_EQ(sounding()[0].volume, 0.5f);
  EXPECT_EQ(sounding()[0].pitch, 1.25f);
  EXPECT_TRUE(sounding()[0].loop);
  auto traced = soundTrace();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_THAT(traced[0], ::testing::HasSubstr("\"clip\":\"music\""));
  EXPECT_THAT(traced[0], ::testing::HasSubstr("\"object\":\"Speaker\""));
  EXPECT_THAT(traced[0], ::testing::HasSubstr("\"volume\":0.5"));
}

TEST_F(AudioSourceTest, PlayAgainReplacesWhatPlayStarted) {
  source->clip = music;
  source->play();
  source->play();
  EXPECT_EQ(sounding().size(), 1u);
  // Both starts are traced, although only the second voice still sounds.
  EXPECT_EQ(soundTrace().size(), 2u);
}

TEST_F(AudioSourceTest, OneShotsOverlapAtTheScaledVolume) {
  source->clip = music;
  source->volume = 0.5f;
  source->play();
  source->playOneShot(click, 0.5f);
  source->playOneShot(click);
  // A one-shot plays at source volume times its own scale: 0.5 * 0.5 = 0.25, and 0.5 * 1 = 0.5
  // when no scale is given.
  EXPECT_THAT(soundingVolumes(), ElementsAre(0.5f, 0.25f, 0.5f));
  EXPECT_EQ(sounding()[1].loop, false);
  auto traced = soundTrace();
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_THAT(traced[1], ::testing::HasSubstr("\"volume\":0.25"));
}

TEST_F(AudioSourceTest, StopStopsEverythingOneShotsIncluded) {
  source->clip = music;
  source->play();
  source->playOneShot(click);
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_THAT(sounding(), IsEmpty());
}

TEST_F(AudioSourceTest, OneShotKeepsTheSourcePlayingUntilItsClipEnds) {
  // play() is not called, so isPlaying() can only be true because of the one-shot. It is halfway
  // at 0.25 s and over by 0.75 s.
  source->playOneShot(click);
  stepSeconds(0.25);
  EXPECT_TRUE(source->isPlaying());
  stepSeconds(0.5);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, NullClipPlaysNothing) {
  // No clip has been assigned to the source, so both ways of playing are tried with null.
  source->play();
  source->playOneShot(nullptr);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_THAT(device().played(), IsEmpty());
  EXPECT_THAT(soundTrace(), IsEmpty());
}

TEST_F(AudioSourceTest, VolumeAndPitchChangesReachSoundingVoices) {
  source->clip = music;
  source->play();
  source->playOneShot(click, 0.5f);
  source->setVolume(0.8f);
  source->setPitch(1.5f);
  // The one-shot keeps its scale when the source volume changes: 0.8 * 0.5 = 0.4.
  EXPECT_THAT(soundingVolumes(), ElementsAre(0.8f, 0.4f));
  for (const VoiceParams& p : sounding()) EXPECT_EQ(p.pitch, 1.5f);
  source->setVolume(3);  // beyond full: kept at full
  // The limit applies to the source volume before scaling, so the one-shot gets 1 * 0.5; scaling 3
  // first would have given full volume.
  EXPECT_THAT(soundingVolumes(), ElementsAre(1.0f, 0.5f));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
  GameObject* radio = world().create("Radio");
  // Kept inactive during setup, so that playOnAwake and the clip are in place when the source is
  // first enabled.
  radio->setActive(false);
  auto* s = radio->addComponent<AudioSource>();
  s->clip = music;
  s->playOnAwake = true;
  EXPECT_THAT(soundTrace(), IsEmpty());
  radio->setActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->setEnabled(false);
  s->setEnabled(true);
  // Two starts are traced but one voice sounds, because disabling stopped the first.
  EXPECT_EQ(soundTrace().size(), 2u);
  EXPECT_EQ(sounding().size(), 1u);
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsTheSound) {
  struct Case {
    const char* name;
    void (*leave)(AudioSource&);
  } cases[] = {
      {"disabled", [](AudioSource& s) { s.setEnabled(false); }},
      {"deactivated", [](AudioSource& s) { s.gameObject().setActive(false); }},
  };
  // Each case has its own object, but sounding() covers the whole device, so a voice left over
  // from the first case would fail the second.
  for (const Case& c : cases) {
    GameObject* o = world().create(c.name);
    auto* s = o->addComponent<AudioSource>();
    s->clip = music;
    s->play();
    s->playOneShot(click);
    c.leave(*s);
    EXPECT_FALSE(s->isPlaying()) << c.name;
    EXPECT_THAT(sounding(), IsEmpty()) << c.name;
    s->play();  // an inactive source stays silent
    EXPECT_THAT(sounding(), IsEmpty()) << c.name;
  }
}

TEST_F(AudioSourceTest, AuthoredVolumeOutOfRangeIsNamedAndClamped) {
  GameObject* o = world().create("Loud");
  o->setActive(false);
  auto* s = o->addComponent<AudioSource>();
  // Written straight to the field, which checks nothing; the value is limited and logged when the
  // object becomes active.
  s->volume = 4;
  o->setActive(true);
  EXPECT_EQ(s->volume, 1);
  ASSERT_FALSE(logLines().empty());
  EXPECT_THAT(logLines().back(), ::testing::HasSubstr("'Loud'"));
  EXPECT_THAT(logLines().back(), ::testing::HasSubstr("volume 4"));
}

}  // namespace
}  // namespace fb
