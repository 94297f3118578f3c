// Sound effects from the authored table, the two volume settings, and the vibration switch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio_haptics/qz_music_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/scene.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace game {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Turns an event name into the JSON fragment to search for: haptic becomes "event":"haptic". The
// closing quote belongs to the fragment, so a longer name that merely begins the same way does not
// contain it.
std::vector<std::string> traceLines(const std::string& trace, const std::string& event) {
  return fb::test::traceLines(trace, {"\"event\":\"" + event + "\""});
}

class AudioHapticsTest : public fb::test::EngineTest {
 protected:
  // Loads the scene and runs one frame. Whatever a test wants read at start-up has to be in the
  // store before this call.
  void load() {
    loadFixtureScene("AH_Sounds");
    step();
  }
  // The cast is unchecked and relies on the fixture's engine running on a SilentAudioDevice.
  fb::SilentAudioDevice& device() { return static_cast<fb::SilentAudioDevice&>(engine().audio()); }
  fb::AudioSource& effects() { return *world().find("Effects")->getComponent<fb::AudioSource>(); }
  fb::AudioSource& music() { return *world().find("Music")->getComponent<fb::AudioSource>(); }
  // Needs a loaded scene, since Instance is dereferenced without a test; the same goes for
  // musicManager().
  QZSoundManager& sound() { return *QZSoundManager::Instance; }
  QZMusicManager& musicManager() { return *QZMusicManager::Instance; }
  /// Clips started from now on.
  std::vector<std::string> playedSince(std::size_t mark) {
    // `mark` is a played().size() taken earlier. The result is a copy, so later plays do not
    // change it.
    return {device().played().begin() + static_cast<long>(mark), device().played().end()};
  }
  /// The voice started last.
  fb::VoiceParams lastVoice() { return *device().voiceParams(device().played().size()); }
};

// --- Volume settings --------------------------------------------------------------------------

TEST_F(AudioHapticsTest, NothingStoredMeansFullVolumeAndEverythingOn) {
  load();
  EXPECT_FLOAT_EQ(sound().SOUND_VOLUME(), 1);
  EXPECT_FLOAT_EQ(musicManager().MUSIC_VOLUME(), 1);
  EXPECT_TRUE(sound().IsSoundEnabled());
  EXPECT_TRUE(musicManager().IsMusicEnabled());
  EXPECT_TRUE(QZVibrationsManager::Instance->IsVibrationEnabled());
  // Reading a missing setting yields the default without writing it to the store.
  EXPECT_THAT(traceLines(trace(), "store"), IsEmpty());  // nothing set up on first start
}

TEST_F(AudioHapticsTest, VolumesStoredEarlierApplyFromTheFirstFrame) {
  // Stored before load(), so the sources must pick the values up by themselves, with no setter
  // called.
  engine().store().setFloat("SOUND_VOLUME", 0.3f);
  engine().store().setFloat("MUSIC_VOLUME", 0.6f);
  load();
  EXPECT_FLOAT_EQ(effects().volume, 0.3f);
  EXPECT_FLOAT_EQ(music().volume, 0.6f);
}

// One written volume and what must come of it: the value kept in the store, and whether the sound
// then counts as on, which is so for anything above zero.
struct VolumeCase {
  float written;
  float stored;
  bool on;
};

TEST_F(AudioHapticsTest, WrittenVolumesAreClampedStoredAndAppliedAtOnce) {
  load();
  // Beyond both ends, inside the range and exactly on its limits: 1.5 becomes 1, and -0.2 becomes
  // 0 and so switches off.
  const VolumeCase cases[] = {{1.5f, 1, true}, {-0.2f, 0, false}, {0.4f, 0.4f, true}, {0, 0, false}, {1, 1, true}};
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.written);
    sound().setSOUND_VOLUME(c.written);
    musicManager().setMUSIC_VOLUME(c.written);
    // The fallback of -1 lies outside the clamped range, so a value that was never stored cannot
    // pass for a stored 0.
    EXPECT_FLOAT_EQ(engine().store().getFloat("SOUND_VOLUME", -1), c.stored);
    EXPECT_FLOAT_EQ(engine().store().getFloat("MUSIC_VOLUME", -1), c.stored);
    EXPECT_FLOAT_EQ(effects().volume, c.stored);
    EXPECT_FLOAT_EQ(music().volume, c.stored);
    EXPECT_EQ(sound().IsSoundEnabled(), c.on);
    EXPECT_EQ(musicManager().IsMusicEnabled(), c.on);
  }
}

TEST_F(AudioHapticsTest, SwitchingOnRestoresFullVolumeNotTheEarlierOne) {
  load();
  sound().setSOUND_VOLUME(0.4f);
  musicManager().setMUSIC_VOLUME(0.4f);
  // Switching off writes volume 0 over the 0.4, so nothing is left from which the earlier level
  // could be restored.
  sound().SetSound(false);
  musicManager().SetMusic(false);
  EXPECT_FLOAT_EQ(effects().volume, 0);
  EXPECT_FLOAT_EQ(music().volume, 0);

  sound().SetSound(true);
  musicManager().SetMusic(true);
  EXPECT_FLOAT_EQ(sound().SOUND_VOLUME(), 1);
  EXPECT_FLOAT_EQ(musicManager().MUSIC_VOLUME(), 1);
  EXPECT_FLOAT_EQ(music().volume, 1);
}

TEST_F(AudioHapticsTest, AStoredVolumeOutOfRangeReadsClampedIsLoggedOnceAndKept) {
  // Written straight to the store, past the setters, which would have clamped the values.
  engine().store().setFloat("SOUND_VOLUME", 7);
  engine().store().setFloat("MUSIC_VOLUME", -3);
  load();
  EXPECT_FLOAT_EQ(sound().SOUND_VOLUME(), 1);
  EXPECT_FLOAT_EQ(musicManager().MUSIC_VOLUME(), 0);
  // -3 reads as 0, and volume 0 is the same as switched off.
  EXPECT_FALSE(musicManager().IsMusicEnabled());
  EXPECT_FLOAT_EQ(effects().volume, 1);

  int soundLines = 0;
  // Each matching line adds 1. The volume has been read more than once by now, yet the message may
  // appear only once.
  for (const std::string& line : logLines()) soundLines += line.find("\"SOUND_VOLUME\" is 7") != std::string::npos;
  EXPECT_EQ(soundLines, 1);
  EXPECT_THAT(logLines(), ::testing::Contains(HasSubstr("\"MUSIC_VOLUME\" is -3")));
  EXPECT_FLOAT_EQ(engine().store().getFloat("SOUND_VOLUME", 0), 7);  // not rewritten behind the player's back
}

// --- Playing effects --------------------------------------------------------------------------

TEST_F(AudioHapticsTest, PlayUsesTheFirstEntryOfTheTypeWithItsVolumeAndPitch) {
  load();
  sound().setSOUND_VOLUME(0.5f);
  std::size_t mark = device().played().size();
  // Twenty plays make a random choice between the two entries show up: an even pick would miss the
  // second about once in a million runs.
  for (int i = 0; i < 20; ++i) sound().Play(4);
  EXPECT_EQ(playedSince(mark), std::vector<std::string>(20, "AH_tick_b"));  // never the second Pick entry
  // The voice gets the setting times the entry's own volume: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(lastVoice().volume, 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(lastVoice().pitch, 1);
}

TEST_F(AudioHapticsTest, PitchIsSetOnTheSharedSourceAndStaysUntilTheNextPlay) {
  load();
  sound().Play(SoundType::Drag);
  EXPECT_FLOAT_EQ(effects().pitch, 0.75f);
  EXPECT_EQ(device().played().back(), "AH_tick_a");
  sound().Play(7);  // no entry: the pitch stays
  EXPECT_FLOAT_EQ(effects().pitch, 0.75f);
  sound().Play(SoundType::BUTTON);
  EXPECT_FLOAT_EQ(effects().pitch, 1.5f);
  EXPECT_FLOAT_EQ(lastVoice().pitch, 1.5f);
}

TEST_F(AudioHapticsTest, NumbersNoEntryCarriesPlayNothingAndReportNothing) {
  load();
  std::size_t mark = device().played().size();
  // The log length is kept too, so that a warning about an unknown number would fail the test.
  std::size_t logs = logLines().size();
  for (int number : {0, 2, 3, 6, 7, -1}) sound().Play(number);
  // Win is a named type, but this scene's table has no entry for it either.
  sound().Play(SoundType::Win);
  EXPECT_THAT(playedSince(mark), IsEmpty());
  EXPECT_EQ(logLines().size(), logs);
}

TEST_F(AudioHapticsTest, EffectsOverlapAndStopEndsEveryOneOfThem) {
  load();
  sound().Play(1);
  sound().Play(4);
  // One below the newest voice number is the voice of Play(1), which the second play must not have
  // cut off.
  EXPECT_TRUE(device().voiceParams(device().played().size() - 1));  // the first still sounds
  sound().Stop(7);  // no entry: nothing stops
  EXPECT_TRUE(effects().isPlaying());
  // 5 is neither of the numbers played. Having an entry is enough for Stop to silence the shared
  // source, and with it both effects; the music has a source of its own.
  sound().Stop(5);
  EXPECT_FALSE(effects().isPlaying());
  EXPECT_TRUE(music().isPlaying());
}

TEST_F(AudioHapticsTest, ClipsOfAnEntryArePickedAboutEquallyOften) {
  load();
  std::size_t mark = device().played().size();
  constexpr int kPlays = 3000;
  for (int i = 0; i < kPlays; ++i) {
    sound().Play(1);
    // Steps at i = 0, 50, 100 and so on, 60 frames in all, so voices do not pile up over 3000
    // plays.
    if (i % 50 == 0) step();  // let short one-shots end, as in play
  }
  std::map<std::string, int> counts;
  for (const std::string& clip : playedSince(mark)) ++counts[clip];
  // A clip that was never picked has no key in the map, so the loop below could not notice it; the
  // count of three does.
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [clip, count] : counts) {
    SCOPED_TRACE(clip);
    // Each clip is expected 1000 times and may land between 851 and 1149. The standard deviation
    // is about 26, so chance alone practically never leaves this band.
    EXPECT_GT(count, kPlays / 3 - 150);
    EXPECT_LT(count, kPlays / 3 + 150);
  }
}

TEST_F(AudioHapticsTest, AtVolumeZeroRequestsRunButAreSilent) {
  load();
  sound().SetSound(false);
  std::size_t mark = device().played().size();
  sound().Play(1);
  // The clip still starts at volume 0; it is the voice's volume that makes it silent.
  ASSERT_EQ(playedSince(mark).size(), 1u);
  EXPECT_FLOAT_EQ(lastVoice().volume, 0);
}

TEST_F(AudioHapticsTest, TableSlipsAreNamedAndPlayedWithinRange) {
  loadFixtureScene("AH_BadTable");
  step();
  EXPECT_THAT(logLines(), ::testing::Contains(HasSubstr("sounds[0] has no clips")));
  EXPECT_THAT(logLines(), ::testing::Contains(HasSubstr("sounds[1]: volume 4")));
  EXPECT_THAT(logLines(), ::testing::Contains(HasSubstr("sounds[1]: pitch 5")));

  std::size_t mark = device().played().size();
  sound().Play(1);
  EXPECT_THAT(playedSince(mark), IsEmpty());
  sound().Play(SoundType::Win);
  // The same mark still serves, because the play before added nothing.
  ASSERT_EQ(playedSince(mark).size(), 1u);
  // The entry's volume 4 is cut to 1 and its pitch 5 to 3 when played, after the log has named
  // both.
  EXPECT_FLOAT_EQ(lastVoice().volume, 1);
  EXPECT_FLOAT_EQ(lastVoice().pitch, 3);
}

// --- Lifetimes --------------------------------------------------------------------------------

TEST_F(AudioHapticsTest, SoundAndMusicSurviveSceneLoadsAndLaterCopiesRemoveThemselves) {
  load();
  // Kept only to compare identity after the second load: the same object has to remain, not an
  // equal copy.
  QZSoundManager* firstSound = &sound();
  QZMusicManager* firstMusic = &musicManager();
  sound().setSOUND_VOLUME(0.25f);

  loadFixtureScene("AH_Sounds");  // the same scene again brings second copies
  step();
  EXPECT_EQ(QZSoundManager::Instance.get(), firstSound);
  EXPECT_EQ(QZMusicManager::Instance.get(), firstMusic);
  int effectsObjects = 0;
  // Counts root objects by name; a second copy that had only given up its Instance role would
  // still show here.
  for (const auto& root : world().roots()) effectsObjects += root->name() == "Effects";
  EXPECT_EQ(effectsObjects, 1);
  EXPECT_EQ(sound().sounds.size(), 4u);
  // The survivor keeps the volume set before the reload, on its own source.
  EXPECT_FLOAT_EQ(firstSound->getComponent<fb::AudioSource>()->volume, 0.25f);
}

TEST_F(AudioHapticsTest, VibrationsManagerDoesNotOutliveItsScene) {
  load();
  // Another scene replaces the first. The vibrations manager goes with its scene, and Instance
  // then tests false, while the sound manager stays.
  loadFixtureScene("FW_LoaderTo");
  step();
  EXPECT_FALSE(QZVibrationsManager::Instance);
  EXPECT_TRUE(QZSoundManager::Instance);
}

// --- Vibrations -------------------------------------------------------------------------------

TEST_F(AudioHapticsTest, EachHapticPlaysItsKindOnlyWhileTheSwitchIsOn) {
  load();
  QZVibrationsManager& v = *QZVibrationsManager::Instance;
  auto playAll = [&] {
    v.LightImpact();
    v.MediumImpact();
    v.HeavyImpact();
    v.SoftImpact();
    v.RigidImpact();
    v.Success();
    v.Failure();
  };
  auto kinds = [&] {
    std::vector<std::string> out;
    for (const std::string& line : traceLines(trace(), "haptic")) {
      // 8 is the length of "kind":" with its quotes, so start is the first letter of the value,
      // which runs to the next quote. Each haptic line must carry a kind.
      auto start = line.find("\"kind\":\"") + 8;
      out.push_back(line.substr(start, line.find('"', start) - start));
    }
    return out;
  };

  v.SetVibration(false);
  EXPECT_EQ(engine().store().getInt("IsVibrationEnabled", -1), 0);
  playAll();
  // The trace is read from its beginning each time. Only because nothing was recorded here can the
  // list further down hold just the second round.
  EXPECT_THAT(kinds(), IsEmpty());

  v.SetVibration(true);
  EXPECT_EQ(engine().store().getInt("IsVibrationEnabled", -1), 1);
  playAll();
  EXPECT_THAT(kinds(), ElementsAre("LightImpact", "MediumImpact", "HeavyImpact", "SoftImpact", "RigidImpact",
                                   "Success", "Failure"));
}

// The haptics reached the device with no word on fallback, game controllers or controller.
TEST_F(AudioHapticsTest, EveryHapticAsksForTheHapticEngineAloneOnTheDefaultController) {
  load();
  QZVibrationsManager& v = *QZVibrationsManager::Instance;
  v.LightImpact();
  v.Success();
  v.Failure();
  const std::vector<fb::HapticOptions>& options = recordedHaptics().options();
  // Asserted before the loop, which would pass without checking anything on an empty list.
  ASSERT_EQ(options.size(), 3u);
  for (const fb::HapticOptions& o : options) {
    EXPECT_FALSE(o.fallbackToVibration);
    EXPECT_FALSE(o.vibrateGamepads);
    EXPECT_EQ(o.supportObject, nullptr);
    EXPECT_EQ(o.controllerId, -1);
  }
}

TEST_F(AudioHapticsTest, OnlyAStoredOneReadsAsOn) {
  load();
  // Only the first element has to spell out std::pair; the type of the list is deduced from it.
  for (auto [stored, on] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
    SCOPED_TRACE(stored);
    // Goes round SetVibration, which the tests above show storing 0 and 1. The switch is read from
    // the store on every call and compared with 1, so 2 and -1 mean off although they are not
    // zero.
    engine().store().setInt("IsVibrationEnabled", stored);
    EXPECT_EQ(QZVibrationsManager::Instance->IsVibrationEnabled(), on);
  }
}

}  // namespace
}  // namespace game
