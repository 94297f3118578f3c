// The singleton rule over every component with a static Instance: the first live copy wins, a
// destroyed one lets the next take over, and a later copy either removes itself at once or
// stays unregistered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/qz_ads_manager.hpp"
#include "ads/qz_korvo_ads_implementation.hpp"
#include "audio_haptics/qz_music_manager.hpp"
#include "audio_haptics/qz_sound_manager.hpp"
#include "audio_haptics/qz_vibrations_manager.hpp"
#include "camera_input/camera_follow.hpp"
#include "gameplay/screen_gameplay_hud.hpp"
#include "interactions/player_controller.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "level_play/vehicles_manager.hpp"
#include "menus/qz_rate_manager.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/bottom_bar.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_scene_loader.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {
namespace {

using ::testing::IsEmpty;

// A table drives the first three tests: a row can add its component to an object and read back
// that type's static slot, so one loop body serves types that have nothing else in common. The
// enum value in the row picks which outcome the loop expects of a later copy. The engine is
// restarted before a row is tried, so what one component registered does not meet the next. The
// remaining tests leave the table and look at what a duplicate screen manager, ads manager or game
// controller does to shared engine state, taking a value or a count first and comparing it after
// the duplicate has had its frames.
enum class LaterCopy { RemovesItself, StaysUnregistered };

struct SingletonRow {
  // Names the row in failure messages, as the loops run many types through the same assertions.
  const char* name;
  LaterCopy later;
  // Returns the base pointer, so that rows of unrelated component types fit in one vector and
  // compare directly with what `registered` gives.
  std::function<fb::Component*(fb::GameObject&)> add;
  // Reads the static slot anew at the time of the call, so the same row can be asked before and
  // after its instance is destroyed.
  std::function<fb::Component*()> registered;
};

// The lambdas capture nothing, since T is fixed when the template is instantiated. It fits types
// whose slot is called `Instance`; a type with another spelling needs a row written out by hand.
template <class T>
SingletonRow row(const char* name, LaterCopy later) {
  return {name, later, [](fb::GameObject& o) -> fb::Component* { return o.addComponent<T>(); },
          []() -> fb::Component* { return T::Instance.get(); }};
}

// A new singleton component joins the table tests by adding a row here. CameraFollow is spelled
// out in full because its slot is the lower-case `instance`, which the template cannot name.
std::vector<SingletonRow> singletons() {
  using enum LaterCopy;
  return {
      row<AppDataManager>("AppDataManager", RemovesItself),
      row<LevelsManager>("LevelsManager", RemovesItself),
      row<VehiclesManager>("VehiclesManager", RemovesItself),
      row<GameManager>("GameManager", RemovesItself),
      row<GUIManager>("GUIManager", RemovesItself),
      row<TopBar>("TopBar", RemovesItself),
      row<BottomBar>("BottomBar", RemovesItself),
      row<QZSoundManager>("QZSoundManager", RemovesItself),
      row<QZMusicManager>("QZMusicManager", RemovesItself),
      row<QZVibrationsManager>("QZVibrationsManager", RemovesItself),
      row<QZAdsManager>("QZAdsManager", RemovesItself),
      row<QZRateManager>("QZRateManager", RemovesItself),
      row<QZSceneLoader>("QZSceneLoader", StaysUnregistered),
      row<PlayerController>("PlayerController", StaysUnregistered),
      row<LevelHandler>("LevelHandler", StaysUnregistered),
      row<Screen_GameplayHUD>("Screen_GameplayHUD", StaysUnregistered),
      {"CameraFollow", StaysUnregistered,
       [](fb::GameObject& o) -> fb::Component* { return o.addComponent<CameraFollow>(); },
       []() -> fb::Component* { return CameraFollow::instance.get(); }},
  };
}

class SingletonsTest : public fb::test::EngineTest {
 protected:
  /// A new top-level object carrying the row's component, run through its first frame.
  fb::Component* copy(const SingletonRow& row, const std::string& name) {
    // The step after the add gives the copy its first frame and lets a removal take effect;
    // without it, a lookup by name could still find a copy that is on its way out.
    fb::Component* component = row.add(*world().create(name));
    step();
    return component;
  }
};

TEST_F(SingletonsTest, ASecondCopyLeavesTheInstanceOnTheFirst) {
  for (const SingletonRow& r : singletons()) {
    SCOPED_TRACE(r.name);
    restart(fixturesDir());
    fb::Component* first = copy(r, "First");
    // Without a registered first copy the rest proves nothing, so this asserts. A failure ends the
    // whole test, and the rows after this one do not run.
    ASSERT_EQ(r.registered(), first);
    // When the copy removes itself, this pointer may no longer refer to a live component. It is
    // therefore compared just in the branch where the object is known to remain.
    fb::Component* second = copy(r, "Second");

    EXPECT_EQ(r.registered(), first);
    fb::GameObject* secondObject = world().find("Second");
    if (r.later == LaterCopy::RemovesItself) {
      EXPECT_EQ(secondObject, nullptr);
    } else {
      ASSERT_NE(secondObject, nullptr);
      // Asking for the base type finds the component whatever the row's type is; the copy is the
      // one component the test put on this object.
      EXPECT_EQ(secondObject->getComponent<fb::Component>(), second) << "it stays and works on";
    }
  }
}

TEST_F(SingletonsTest, ADestroyedInstanceLetsTheNextCopyTakeOver) {
  for (const SingletonRow& r : singletons()) {
    SCOPED_TRACE(r.name);
    restart(fixturesDir());
    copy(r, "First");
    world().destroy(world().find("First"));
    step();
    // The slot has to read as null once the owner is gone, before a new copy exists. Checking just
    // the takeover below would miss a slot that still pointed at the destroyed object.
    EXPECT_EQ(r.registered(), nullptr);
    fb::Component* next = copy(r, "Next");
    EXPECT_EQ(r.registered(), next);
  }
}

// The copies that remove themselves used to go on with their creation and first frame.
TEST_F(SingletonsTest, ACopyThatRemovesItselfLogsAndTracesNothingInItsFrame) {
  for (const SingletonRow& r : singletons()) {
    if (r.later != LaterCopy::RemovesItself) continue;
    SCOPED_TRACE(r.name);
    restart(fixturesDir());
    copy(r, "First");
    // The lengths of the log and the trace are taken after the first copy's frame, so that what
    // the first copy logs or traces while it starts is not blamed on the second.
    const std::size_t logMark = logLines().size();
    const std::size_t traceMark = trace().size();
    copy(r, "Second");
    // The new lines are copied into their own vector, so a failure prints exactly the lines that
    // the duplicate's frame added.
    EXPECT_THAT(std::vector<std::string>(logLines().begin() + static_cast<long>(logMark), logLines().end()),
                IsEmpty());
    // Two kinds of event are looked for, store access and activation, not an empty trace: other
    // events in this frame do not fail the test.
    EXPECT_EQ(trace().substr(traceMark).find("\"event\":\"store\""), std::string::npos);
    EXPECT_EQ(trace().substr(traceMark).find("\"event\":\"activated\""), std::string::npos);
  }
}

// A duplicate screen manager went on to ask for 60 frames per second.
TEST_F(SingletonsTest, ADuplicateScreenManagerLeavesTheFrameRateAndTheScreensAlone) {
  loadFixtureScene("FW_Screens");
  step();
  GUIManager* first = GUIManager::Instance.get();
  // A copy by value. A reference would follow later changes, and the last comparison would then
  // compare the stack with itself.
  const std::vector<fb::Ref<fb::GameObject>> stack = first->navPanel;
  // Set after the scene's own manager has had its frame. A reading of 30 at the end then means
  // that nothing asked for another rate since.
  time().setTargetFrameRate(30);

  world().create("Duplicate")->addComponent<GUIManager>();
  step();
  EXPECT_EQ(GUIManager::Instance.get(), first);
  EXPECT_EQ(time().targetFrameRate(), 30);
  EXPECT_EQ(first->navPanel, stack);
}

// A duplicate ads manager went on to mark its object to survive scene loads.
TEST_F(SingletonsTest, ADuplicateAdsManagerKeepsNothingAndMakesNoSdkCall) {
  loadFixtureScene("ADS_Single");
  // Calls that the scene's own ads manager makes in its first 1.1 s fall before the count. The
  // duplicate later gets the same 1.1 s, so a startup call of its own would have had time to show.
  stepSeconds(1.1);
  const std::size_t calls = sdk().calls().size();
  fb::GameObject* duplicate = world().create("Duplicate");
  duplicate->addComponent<QZAdsManager>();
  duplicate->addComponent<QZKorvoAdsImplementation>();
  // Read before time moves on, for two reasons: persistence would be set while the components are
  // being added, and the pointer must not be used once the duplicate has been removed.
  EXPECT_FALSE(duplicate->persistent());
  stepSeconds(1.1);
  EXPECT_EQ(world().find("Duplicate"), nullptr);
  EXPECT_EQ(sdk().calls().size(), calls);
}

// A duplicate game controller skipped the time-scale reset that every new controller makes.
TEST_F(SingletonsTest, ADuplicateGameControllerLetsTimeAndAudioRunButSkipsItsFirstFrame) {
  GameManager* first = world().create("First")->addComponent<GameManager>();
  step();
  // Pause flag, time scale and audio are all put in the paused state first, so that whichever of
  // them the duplicate resets can be told apart from those it leaves.
  first->isPaused = true;
  const float timer = first->timer;
  setTimeScale(time(), TimeScale::Frozen);
  engine().audio().setPaused(true);

  world().create("Second")->addComponent<GameManager>();
  // These two checks stand before the step: adding the component is enough to let time and audio
  // run again. The pause flag and the timer belong to the first frame, which the duplicate does
  // not reach, so they are compared after the step.
  EXPECT_EQ(time().scale(), timeScaleValue(TimeScale::Normal));
  EXPECT_FALSE(engine().audio().paused());
  step();
  EXPECT_EQ(GameManager::Instance.get(), first);
  EXPECT_TRUE(first->isPaused) << "the registered controller's pause is cleared only on a first frame";
  EXPECT_EQ(first->timer, timer);
  EXPECT_EQ(world().find("Second"), nullptr);
}

}  // namespace
}  // namespace game
