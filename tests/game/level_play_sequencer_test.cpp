// The task sequencer: the level start, the advance with its start and end effects in order,
// delayed advances in real time, arrows, the instruction bar and the camera hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_input/camera_follow.hpp"
#include "interactions/hand_button.hpp"
#include "interactions/object_rotator.hpp"
#include "interactions/player_controller.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/animation.hpp"
#include "platform/input.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "support/engine_fixture.hpp"
#include "ui_framework/gui_manager.hpp"
#include "level_play_support.hpp"

namespace game {

/// A hand button that writes each arming into the log, so the trace shows when it happened.
class LP_RecordingHandButton final : public HandButton {
  FB_COMPONENT(LP_RecordingHandButton)
 public:
  static void describe(fb::TypeBuilder<LP_RecordingHandButton>& t) { t.FB_FIELD(canGotoNext); }
  void Button_HandClicked(std::string animationName, bool animationStatus) override {
    engine().log("hand button armed: " + animationName + (animationStatus ? " on" : " off"));
  }
};
FB_REGISTER_COMPONENT(LP_RecordingHandButton)

namespace {

using test::findObject;
using test::indexOf;
using test::traceEvents;

constexpr int kEffectsLevel = 0;  // the test mode's level
constexpr int kArrowsLevel = 1;

class SequencerTest : public fb::test::EngineTest {
 protected:
  /// Loads the scene, selects the level and runs the controller's and then the level's first frame.
  void startLevel(int pcIndex) {
    loadFixtureScene("LP_Sequencer");
    if (pcIndex != kEffectsLevel)
      LevelsManager::Instance->currentSelectedLevel = LevelsManager::Instance->pcLevels.at(pcIndex);
    step();
    step();
    ASSERT_TRUE(LevelHandler::Instance) << "the level did not start";
  }
  LevelHandler& level() { return *LevelHandler::Instance; }
  bool active(const std::string& path) {
    fb::GameObject* o = findObject(world(), path);
    return o && o->activeInHierarchy();
  }
  /// The view handed to the task camera at once, as a dropped item does; the camera registers
  /// on its first frame.
  void handOverCamera() {
    GameManager::Instance->CameraMovement(world().find("Levels/Effects/LookPoint"),
                                          world().find("Levels/Effects/CamPoint"), 0);
    step();
    step();
    ASSERT_TRUE(CameraFollow::instance);
  }
  std::string hudText() {
    fb::GameObject* text = findObject(world(), "Canvas/HUD/TextBar/Text");
    return text ? text->getComponent<fb::Text>()->text : "";
  }
};

TEST_F(SequencerTest, LevelStartPlacesThePlayerOpensTheHudThenStartsTheFirstTask) {
  loadFixtureScene("LP_Sequencer");
  EXPECT_EQ(LevelsManager::Instance->currentSelectedLevel, LevelsManager::Instance->pcLevels.at(0))
      << "test mode selects pcLevels[currentLevelNumber] when the store is created";
  step();
  EXPECT_FALSE(LevelHandler::Instance) << "the sequencer starts on the level object's own first frame";
  step();
  ASSERT_TRUE(LevelHandler::Instance);
  EXPECT_EQ(&level().gameObject(), world().find("Levels/Effects"));

  fb::Transform& player = world().find("Player")->transform();
  EXPECT_NEAR(player.position().x, 3, 1e-5);
  EXPECT_NEAR(player.position().z, 4, 1e-5);
  EXPECT_NEAR(player.forward().x, 1, 1e-5) << "the player takes playerPosition's rotation";
  EXPECT_EQ(PlayerController::Instance->currentItem, ITEMS::Monitor);
  EXPECT_EQ(GUIManager::Instance->CURRENTSCREENNAME(), QZScreenName::Hud);

  EXPECT_TRUE(active("Levels/Effects/Walk"));
  EXPECT_FALSE(active("Levels/Effects/Case"));
  EXPECT_EQ(level().arrayIndex, 1);
  EXPECT_EQ(level().CurrentTask(), &level().currentTask.items[0]);
  // The first task's text reaches the HUD only if the HUD was opened before the task started.
  EXPECT_EQ(hudText(), "Walk to the desk");
}

TEST_F(SequencerTest, AnAdvanceRunsEveryStartEffectOfTheNextTaskInOrder) {
  startLevel(kEffectsLevel);
  handOverCamera();
  const std::size_t mark = trace().size();

  level().GotoNextPoint();

  EXPECT_EQ(level().arrayIndex, 2);
  // Activation first, then repair controls, the hand button, and the previous task's object last.
  std::vector<std::string> events = traceEvents(trace(), mark);
  const int caseShown = indexOf(events, "activated Levels/Effects/Case");
  const int walkHidden = indexOf(events, "deactivated Controls/Walk");
  const int repairShown = indexOf(events, "activated Controls/Repair");
  const int playerHidden = indexOf(events, "deactivated Player");
  const int handArmed = indexOf(events, "log hand button armed: Open on");
  const int previousHidden = indexOf(events, "deactivated Levels/Effects/Walk");
  EXPECT_GE(caseShown, 0);
  EXPECT_LT(caseShown, walkHidden);
  EXPECT_LT(walkHidden, repairShown);
  EXPECT_LT(repairShown, playerHidden);
  EXPECT_LT(playerHidden, handArmed);
  EXPECT_LT(handArmed, previousHidden);

  fb::GameObject* taskObject = world().find("Levels/Effects/Case");
  EXPECT_TRUE(taskObject->getComponent<fb::Animator>()->getBool("Open"));
  EXPECT_FALSE(world().find("Controls/Rig")->getComponent<fb::TouchControlRig>()->enabled());

  fb::GameObject* slot = world().find("Controls/Repair/SwipeSlot");
  ASSERT_EQ(slot->childCount(), 1u);
  EXPECT_EQ(slot->child(0)->name(), "SwipeLeft");
  EXPECT_EQ(GameManager::Instance->instantiatedSwipeButton.get(), slot->child(0));

  CameraFollow& camera = *CameraFollow::instance;
  EXPECT_EQ(camera.target.get(), world().find("Levels/Effects/CamPoint"));
  EXPECT_EQ(camera.rotationTarget.get(), world().find("Levels/Effects/LookPoint"));
  EXPECT_TRUE(camera.GotoNextPoint);
  EXPECT_FLOAT_EQ(camera.speed, 3);

  EXPECT_EQ(hudText(), "Open the case");
  ObjectRotator* rotator = world().find("Levels/Effects/Case/Fan")->getComponent<ObjectRotator>();
  EXPECT_TRUE(rotator->enabled());
  EXPECT_FLOAT_EQ(rotator->speed, 25);
  EXPECT_FALSE(active("Levels/Effects/Walk"));
}

// Delayed advances wait in real time: neither slow motion, a frozen scene nor a pause holds them.
TEST_F(SequencerTest, DelayedAdvancesRunInRealTimeAtAnyTimeScaleAndWhilePaused) {
  struct Row {
    TimeScale timeScale;
    bool paused;
  };
  for (const Row row : {Row{TimeScale::Normal, false}, Row{TimeScale::SlowMotion, false}, Row{TimeScale::Frozen, true}}) {
    SCOPED_TRACE(testing::Message() << "time scale " << timeScaleValue(row.timeScale) << (row.paused ? ", paused" : ""));
    restart(fixturesDir());
    startLevel(kEffectsLevel);
    stepSeconds(0.5);  // past the controller's time scale resets
    level().GotoNextPoint();
    level().GotoNextPoint();  // the task that advances after 2 s
    ASSERT_EQ(level().arrayIndex, 3);
    setTimeScale(time(), row.timeScale);
    if (row.paused) GameManager::Instance->PauseGame();

    for (int frame = 0; frame < 119; ++frame) step();
    EXPECT_EQ(level().arrayIndex, 3) << "advanced before 2 s";
    step();
    EXPECT_EQ(level().arrayIndex, 4) << "not advanced at 2 s";
    // The next task advances after 0 s: on a later frame, never inside the advance that started it.
    EXPECT_TRUE(active("Levels/Effects/Zero"));
    step();
    EXPECT_EQ(level().arrayIndex, 5);
  }
}

TEST_F(SequencerTest, EndEffectsWriteTheAnimatorRetargetTheCameraAndAdvanceAfterTheDelay) {
  startLevel(kEffectsLevel);
  handOverCamera();
  level().GotoNextPoint();
  level().GotoNextPoint();
  // The camera's travels would advance the list on arrival; this test follows the end effects.
  engine().tweens().cancelAll(CameraFollow::instance->gameObject());
  stepSeconds(2);
  step();
  ASSERT_EQ(level().arrayIndex, 5) << "the lid task should be current";
  CameraFollow& camera = *CameraFollow::instance;
  camera.target.reset();  // as another hand-over would have left it
  camera.rotationTarget.reset();

  world().find("Levels/Effects/EndTaskButton")->getComponent<fb::Button>()->click();

  EXPECT_TRUE(world().find("Levels/Effects/Lid")->getComponent<fb::Animator>()->getBool("Close"));
  EXPECT_EQ(camera.target.get(), world().find("Levels/Effects/CamPoint2"));
  EXPECT_EQ(camera.rotationTarget.get(), world().find("Levels/Effects/LookPoint2"));
  for (int frame = 0; frame < 59; ++frame) step();
  EXPECT_EQ(level().arrayIndex, 5) << "advanced before the task's 1 s";
  step();
  EXPECT_EQ(level().arrayIndex, 6);

  // The last task completes the level 0.5 s of real time after it started.
  for (int frame = 0; frame < 29; ++frame) step();
  EXPECT_FALSE(GameManager::Instance->isLevelComplete);
  step();
  EXPECT_TRUE(GameManager::Instance->isLevelComplete);
}

TEST_F(SequencerTest, AnAdvancePastTheLastTaskIsIgnoredAndLoggedOnce) {
  startLevel(kArrowsLevel);
  for (int i = 0; i < 4; ++i) level().GotoNextPoint();
  ASSERT_EQ(level().arrayIndex, 5);
  level().GotoNextPoint();
  level().GotoNextPoint();
  EXPECT_EQ(level().arrayIndex, 5);
  EXPECT_TRUE(active("Levels/Arrows/Step4"));
  int logged = 0;
  for (const std::string& line : logLines()) logged += line.find("advance ignored") != std::string::npos;
  EXPECT_EQ(logged, 1);
}

TEST_F(SequencerTest, TaskDataWithoutItsAnimatorOrRotatorIsLoggedByLevelAndTask) {
  startLevel(kArrowsLevel);
  for (int i = 0; i < 3; ++i) level().GotoNextPoint();  // task 3 asks for both, its object has neither
  EXPECT_EQ(level().arrayIndex, 4);
  EXPECT_TRUE(active("Levels/Arrows/Step3"));
  auto logged = [&](const std::string& text) {
    for (const std::string& line : logLines())
      if (line == text) return true;
    return false;
  };
  EXPECT_TRUE(logged("LevelHandler 'Levels/Arrows', task 3: its task object has no Animator for 'Glow'"));
  EXPECT_TRUE(logged("LevelHandler 'Levels/Arrows', task 3 rotates, but its task object's first child has no "
                     "ObjectRotator"));
}

TEST_F(SequencerTest, EachAdvanceShowsOnlyTheNewTaskAndItsArrow) {
  // Three arrows for five tasks: from the fourth task on, the third arrow stays shown.
  struct Row {
    int currentTask;
    int shownArrow;
  };
  startLevel(kArrowsLevel);
  for (const Row row : {Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, 2}, Row{4, 2}}) {
    SCOPED_TRACE(testing::Message() << "task " << row.currentTask);
    if (row.currentTask > 0) level().GotoNextPoint();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(active("Levels/Arrows/Step" + std::to_string(i)), i == row.currentTask) << "step " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(active("Levels/Arrows/Arrow" + std::to_string(i)), i == row.shownArrow) << "arrow " << i;
  }
}

TEST_F(SequencerTest, InstructionBarStaysInThreeSecondsAfterTheLastPress) {
  startLevel(kEffectsLevel);
  fb::Animator* bar = world().find("Controls/InstructionBar")->getComponent<fb::Animator>();
  level().Enable_TopInstruction();
  EXPECT_TRUE(bar->getBool("TexBarIn"));
  EXPECT_FALSE(bar->getBool("TexBarOut"));
  stepSeconds(2);
  level().Enable_TopInstruction();
  stepSeconds(2.5);
  EXPECT_TRUE(bar->getBool("TexBarIn")) << "the first press's 3 s must not take the bar out";
  for (int frame = 0; frame < 29; ++frame) step();
  EXPECT_TRUE(bar->getBool("TexBarIn"));
  step();  // 3 s after the second press
  EXPECT_FALSE(bar->getBool("TexBarIn"));
  EXPECT_TRUE(bar->getBool("TexBarOut"));
}

TEST_F(SequencerTest, CameraHandOverHappensAfterTheDelayAndDetachesTheTaskCamera) {
  startLevel(kEffectsLevel);
  fb::GameObject* look = world().find("Levels/Effects/LookPoint");
  fb::GameObject* point = world().find("Levels/Effects/CamPoint");
  fb::GameObject* cameraObject = world().find("CameraMount/TaskCamera");
  const fb::Vec3 placed = cameraObject->transform().position();
  GameManager::Instance->CameraMovement(look, point, 1.5f);

  for (int frame = 0; frame < 89; ++frame) step();
  EXPECT_TRUE(active("ThirdPersonCamera"));
  EXPECT_FALSE(cameraObject->getComponent<fb::Camera>()->enabled());
  step();
  EXPECT_FALSE(active("ThirdPersonCamera"));
  EXPECT_EQ(cameraObject->parent(), nullptr);
  EXPECT_NEAR(cameraObject->transform().position().y, placed.y, 1e-5) << "detached in place";
  EXPECT_TRUE(cameraObject->getComponent<fb::Camera>()->enabled());
  EXPECT_TRUE(cameraObject->getComponent<fb::AudioListener>()->enabled());
  CameraFollow* follow = cameraObject->getComponent<CameraFollow>();
  EXPECT_TRUE(follow->enabled());
  EXPECT_EQ(follow->target.get(), point);
  EXPECT_EQ(follow->rotationTarget.get(), look);
  step();
  EXPECT_EQ(CameraFollow::instance.get(), follow) << "the task camera registers on its first frame";
}

TEST_F(SequencerTest, SwipeButtonOfAnUnknownDirectionIsLoggedAndNothingIsCreated) {
  startLevel(kEffectsLevel);
  GameManager::Instance->Show_SwipeButton(0);  // UP has no template in this scene
  GameManager::Instance->Show_SwipeButton(9);
  EXPECT_EQ(world().find("Controls/Repair/SwipeSlot")->childCount(), 0u);
  EXPECT_FALSE(GameManager::Instance->instantiatedSwipeButton);
  int logged = 0;
  for (const std::string& line : logLines()) logged += line.find("no swipe button") != std::string::npos;
  EXPECT_EQ(logged, 2);
}

}  // namespace
}  // namespace game
