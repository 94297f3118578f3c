/*
 * Steps an engine through animation clips and checks where the animated objects end up, which clip
 * is reported as current, and on which frame event operations are called. The fixture builds a
 * Door with a child Lid and puts an Animator on the Door; each test assigns clips, changes a
 * parameter or toggles the component, advances time, and then reads transforms, the probe's call
 * list or the log. Clips are assigned before the parameter changes, because that change is what
 * starts them. Expected values are worked out by hand from linear interpolation between keys.
 */
#include "platform/animation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

// Receives animation events; each call is written down with the frame it came on.
class AnimationEventProbe : public Component {
  FB_COMPONENT(AnimationEventProbe)
 public:
  // Clip events find an operation by its name, so the strings in the tests' event lists must match
  // the names registered here.
  static void describe(TypeBuilder<AnimationEventProbe>& t) {
    t.FB_OP(Hit)
        .FB_OP(Count)
        .FB_OP(Say)
        .FB_OP(Ping);
  }
  // std::to_string prints a float with six decimals, so 2.5 is recorded as "2.500000".
  void Hit(float v) { calls.push_back(at() + "Hit " + std::to_string(v)); }
  // Takes an int although an event carries a float: the 3.4 given in the event test arrives here
  // as 3.
  void Count(int v) { calls.push_back(at() + "Count " + std::to_string(v)); }
  void Say(const std::string& v) { calls.push_back(at() + "Say " + v); }
  void Ping() {
    // Recorded before the hook runs, so the call is already in the list when onPing restarts the
    // clip.
    calls.push_back(at() + "Ping");
    if (onPing) onPing();
  }
  std::vector<std::string> calls;
  // Optional hook that lets a test act from inside an event; while it is unset, Ping only records.
  std::function<void()> onPing;

 private:
  std::string at() const { return "frame " + std::to_string(engine().time().frameCount()) + ": "; }
};
FB_REGISTER_COMPONENT(AnimationEventProbe)

namespace {

using test::EngineTest;
using ::testing::ElementsAre;

// Clip time adds up from frames of 1/60 s, which floats cannot hold exactly, so positions are
// compared within 0.001.
constexpr float kNear = 1e-3f;

AnimationTrack track(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys) {
  return AnimationTrack{std::move(path), property, std::move(keys)};
}

// Moves along X from 0 to the target in a straight line: slideX("Lid", 2) has x = 1 after 0.5 s.
// The first key is absolute, so a clip starts from 0 wherever the object was.
AnimationTrack slideX(std::string path, float to, float seconds = 1) {
  return track(std::move(path), AnimatedProperty::LocalPosition, {{0, Vec3(0)}, {seconds, Vec3(to, 0, 0)}});
}

// For a bool parameter, value is the state whose arrival starts the clip; for a trigger it makes
// no difference. Looping, length and events keep their defaults, so tests that need them set them
// on the returned clip.
AnimationClip clip(std::string name, std::string parameter, bool value, std::vector<AnimationTrack> tracks) {
  AnimationClip c;
  c.name = std::move(name);
  c.parameter = std::move(parameter);
  c.value = value;
  c.tracks = std::move(tracks);
  return c;
}

class AnimatorTest : public EngineTest {
 protected:
  AnimatorTest() {
    door = world().create("Door");
    // Created as a child of the Door, because tracks look up "Lid" from the object that holds the
    // Animator.
    lid = world().create("Lid", door);
    animator = door->addComponent<Animator>();
    // Both parameters start out false, so setting isOpen to false first is no change.
    animator->parameters = {{"isOpen", AnimatorParameterType::Bool, false},
                            {"shake", AnimatorParameterType::Trigger, false}};
  }
  float lidX() const { return lid->transform().localPosition.x; }
  // Counts the lines containing the text, not the occurrences within a line. Callers include the
  // quotes around a name, so that only the whole name matches.
  long logCount(const std::string& part) const {
    return std::count_if(logLines().begin(), logLines().end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  GameObject* door;
  GameObject* lid;
  Animator* animator;
};

TEST_F(AnimatorTest, SetBoolStartsTheClipsWaitingForTheNewValue) {
  animator->clips = {clip("Open", "isOpen", true, {slideX("Lid", 2)}),
                     clip("Close", "isOpen", false, {slideX("Lid", -2)}),
                     clip("Glow", "isOpen", true, {track("", AnimatedProperty::LocalScale, {{0, Vec3(1)}, {1, Vec3(3)}})})};
  animator->setBool("isOpen", false);  // already false: nothing starts
  stepSeconds(0.5);
  EXPECT_EQ(animator->currentClip(), "");
  EXPECT_EQ(lidX(), 0);

  animator->setBool("isOpen", true);
  EXPECT_TRUE(animator->getBool("isOpen"));
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 1, kNear);  // Open
  EXPECT_NEAR(door->transform().localScale.x, 2, kNear);  // Glow started with it
  // Open and Glow started together and both still play; the one later in the list is reported.
  EXPECT_EQ(animator->currentClip(), "Glow");

  animator->setBool("isOpen", false);
  // Close is 0.25 s in, so x = -2 * 0.25 = -0.5. Glow has run for 0.75 s in total, so its scale is
  // 1 + 2 * 0.75 = 2.5.
  stepSeconds(0.25);
  EXPECT_NEAR(lidX(), -0.5f, kNear);  // Close replaced Open from its own first key
  EXPECT_NEAR(door->transform().localScale.x, 2.5f, kNear);  // Glow animates something else: plays on
}

TEST_F(AnimatorTest, NewClipOnTheSamePropertyReplacesTheOlderOne) {
  animator->clips = {clip("Drift", "isOpen", true, {slideX("Lid", 10, 2)}),
                     clip("Shake", "shake", true, {slideX("Lid", 1, 0.25f)})};
  animator->setBool("isOpen", true);
  stepSeconds(0.5);
  animator->setTrigger("shake");
  // Drift alone would stand at 10 * 1.5 / 2 = 7.5 by now, so a result of 1 shows that it did not
  // resume when Shake ended.
  stepSeconds(1);
  EXPECT_NEAR(lidX(), 1, kNear);  // Shake ended holding its last key; Drift no longer plays
}

TEST_F(AnimatorTest, KeysInterpolatePositionRotationAndScale) {
  AnimationClip c = clip("Move", "", true, {});
  c.tracks = {track("Lid", AnimatedProperty::LocalPosition, {{0, Vec3(0)}, {1, Vec3(4, 0, 0)}, {2, Vec3(4, 8, 0)}}),
              track("Lid", AnimatedProperty::LocalRotation, {{0, Vec3(0)}, {2, Vec3(0, 90, 0)}}),
              track("Lid", AnimatedProperty::LocalScale, {{1, Vec3(2)}, {2, Vec3(4)}})};
  animator->clips = {c};
  // The Animator was already enabled when the fixture added it, before it had any clips, so it is
  // toggled to give this one a start.
  animator->setEnabled(false);
  animator->setEnabled(true);  // clips without a parameter start on enable
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 2, kNear);
  EXPECT_NEAR(lid->transform().localScale.x, 2, kNear);  // before the first key: holds it
  // At 1.5 s y is halfway through the second segment (4 of 8), the rotation is at 90 * 1.5 / 2 =
  // 67.5 degrees, and the scale is halfway from 2 to 4.
  stepSeconds(1);
  Transform& t = lid->transform();
  EXPECT_NEAR(t.localPosition.x, 4, kNear);
  EXPECT_NEAR(t.localPosition.y, 4, kNear);
  EXPECT_NEAR(t.localEulerAngles().y, 67.5f, 0.05f);
  EXPECT_NEAR(t.localScale.x, 3, kNear);
  stepSeconds(1);
  EXPECT_NEAR(t.localPosition.y, 8, kNear);  // past the end: holds the last key
  EXPECT_NEAR(t.localEulerAngles().y, 90, 0.05f);
}

TEST_F(AnimatorTest, ActiveKeysSwitchTheTargetAtTheirTimes) {
  lid->setActive(false);
  // The x component of an Active key is the switch: 1 turns the target on, 0 turns it off. The Lid
  // begins inactive, which also shows that a track can reach an inactive target.
  animator->clips = {clip("Reveal", "isOpen", true,
                          {track("Lid", AnimatedProperty::Active, {{0.5f, Vec3(1, 0, 0)}, {1, Vec3(0)}})})};
  animator->setBool("isOpen", true);
  // 29 frames end just short of the key at 0.5 s; the single step that follows reaches it.
  stepSeconds(29.0 / 60.0);
  EXPECT_FALSE(lid->activeSelf());
  step();
  EXPECT_TRUE(lid->activeSelf());
  stepSeconds(0.5);
  EXPECT_FALSE(lid->activeSelf());
}

TEST_F(AnimatorTest, TriggerStartsItsClipsOnceWhateverTheirValue) {
  animator->clips = {clip("Shake", "shake", false, {slideX("Lid", 1, 0.5f)})};
  animator->setTrigger("shake");
  stepSeconds(0.25);
  EXPECT_NEAR(lidX(), 0.5f, kNear);
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 1, kNear);
  // Moved by hand after the clip ended: if the clip were still writing its last key, x would
  // return to 1.
  lid->transform().localPosition = Vec3(9, 0, 0);
  stepSeconds(0.5);
  EXPECT_EQ(lidX(), 9);  // ended: not started again
  animator->setTrigger("shake");
  step();
  // One frame into the new play x is about (1/60) / 0.5 = 0.033, so the bound only tells a restart
  // from the old 9.
  EXPECT_LT(lidX(), 0.1f);
}

TEST_F(AnimatorTest, TriggerSetWhileDisabledWaitsForEnableUnlessReset) {
  animator->clips = {clip("Shake", "shake", true, {slideX("Lid", 1, 0.5f)})};
  animator->setEnabled(false);
  animator->setTrigger("shake");
  EXPECT_TRUE(animator->getBool("shake"));
  // Clears the waiting trigger, so enabling finds nothing to start.
  animator->resetTrigger("shake");
  animator->setEnabled(true);
  stepSeconds(0.25);
  EXPECT_EQ(lidX(), 0);

  animator->setEnabled(false);
  animator->setTrigger("shake");
  animator->setEnabled(true);
  // Enabling uses up the trigger at once, before any frame has run.
  EXPECT_FALSE(animator->getBool("shake"));
  stepSeconds(0.25);
  EXPECT_NEAR(lidX(), 0.5f, kNear);
}

TEST_F(AnimatorTest, EventsCallTheOperationOnTheFrameTheirTimeIsReached) {
  auto* probe = door->addComponent<AnimationEventProbe>();
  AnimationClip c = clip("Hits", "isOpen", true, {slideX("Lid", 1)});
  // Listed out of time order on purpose: events are called by time, and the two at 0.1 s keep
  // their order in the list.
  c.events = {{0.1f, "Hit", 2.5f, ""}, {0, "Ping", {}, ""}, {0.1f, "Count", 3.4f, ""}, {1, "Say", {}, "done"}};
  animator->clips = {c};
  // Spends one frame before the start, so frame n of the clip is engine frame n + 1; that is why
  // the event at 1 s comes on frame 61.
  step();  // frame 1
  animator->setBool("isOpen", true);
  EXPECT_TRUE(probe->calls.empty());
  stepSeconds(1.5);
  // Frames of 1/60 s: 0.1 s into the clip is its sixth frame, frame 7 here.
  EXPECT_THAT(probe->calls, ElementsAre("frame 2: Ping", "frame 7: Hit 2.500000", "frame 7: Count 3",
                                        "frame 61: Say done"));
}

TEST_F(AnimatorTest, LoopingClipWrapsAndFiresItsEventsEachCycle) {
  auto* probe = door->addComponent<AnimationEventProbe>();
  AnimationClip c = clip("Spin", "isOpen", true, {slideX("Lid", 10)});
  c.loop = true;
  c.events = {{0.5f, "Ping", {}, ""}};
  animator->clips = {c};
  animator->setBool("isOpen", true);
  // 1.25 s wraps to 0.25 s of a one-second cycle: 10 * 0.25 = 2.5. One second later the clip is at
  // the same place.
  stepSeconds(1.25);
  EXPECT_NEAR(lidX(), 2.5f, kNear);
  stepSeconds(1);
  EXPECT_NEAR(lidX(), 2.5f, kNear);
  EXPECT_EQ(probe->calls.size(), 2u);  // at 0.5 and 1.5; 2.5 is still to come
}

TEST_F(AnimatorTest, ClipLengthOverridesTheLastKey) {
  AnimationClip c = clip("Pause", "isOpen", true, {slideX("Lid", 1, 0.5f)});
  c.loop = true;
  c.length = 1;  // half a second of holding the last key before wrapping
  animator->clips = {c};
  animator->setBool("isOpen", true);
  stepSeconds(0.75);
  EXPECT_NEAR(lidX(), 1, kNear);
  // 1.25 s in total wraps at length 1 to 0.25 s, half of the 0.5 s slide.
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 0.5f, kNear);
}

TEST_F(AnimatorTest, RealtimeAnimatorRunsAtTimeScaleZero) {
  animator->clips = {clip("Open", "isOpen", true, {slideX("Lid", 2)})};
  time().setScale(0);
  animator->setBool("isOpen", true);
  stepSeconds(0.5);
  EXPECT_EQ(lidX(), 0);
  // Switched while the clip is already under way. The clip stood still at scale 0, so x is 1 after
  // this half second, not the 2 of a finished slide.
  animator->realtime = true;
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 1, kNear);
}

TEST_F(AnimatorTest, UnknownNamesAndMissingTargetsAreLoggedOnce) {
  animator->clips = {clip("Open", "isOpen", true, {slideX("Nowhere", 2), slideX("Lid", 2)})};
  // The misspelled name is used twice to show that the second use adds no log line.
  animator->setBool("isOpne", true);
  animator->setBool("isOpne", true);
  animator->setTrigger("isOpen");  // a bool, not a trigger
  EXPECT_FALSE(animator->getBool("missing"));
  animator->setBool("isOpen", true);
  stepSeconds(0.5);
  EXPECT_EQ(logCount("'isOpne'"), 1);
  EXPECT_EQ(logCount("'isOpen' is a bool"), 1);
  EXPECT_EQ(logCount("'missing'"), 1);
  EXPECT_EQ(logCount("'Door' animates the missing object 'Nowhere'"), 1);
  EXPECT_NEAR(lidX(), 1, kNear);  // the other track still plays
}

TEST_F(AnimatorTest, EventWithoutAReceiverIsLoggedOnce) {
  AnimationClip c = clip("Spin", "isOpen", true, {slideX("Lid", 1, 0.1f)});
  c.loop = true;
  c.events = {{0.05f, "Nobody", {}, ""}};
  animator->clips = {c};
  animator->setBool("isOpen", true);
  // The 0.1 s loop brings the event due about ten times, yet one line is logged.
  stepSeconds(1);
  EXPECT_EQ(logCount("'Nobody'"), 1);
}

TEST_F(AnimatorTest, EventMayRestartItsOwnClip) {
  auto* probe = door->addComponent<AnimationEventProbe>();
  AnimationClip c = clip("Bounce", "shake", true, {slideX("Lid", 1, 0.5f)});
  c.events = {{0.25f, "Ping", {}, ""}};
  animator->clips = {c};
  int pings = 0;
  probe->onPing = [&] {
    // Only the first ping restarts the clip; without the counter each play would restart itself at
    // 0.25 s and never reach its end.
    if (pings++ == 0) animator->setTrigger("shake");
  };
  animator->setTrigger("shake");
  stepSeconds(0.25);
  EXPECT_EQ(probe->calls.size(), 1u);
  step();
  EXPECT_LT(lidX(), 0.1f);  // back at its first key
  stepSeconds(0.25);
  EXPECT_EQ(probe->calls.size(), 2u);  // the new play fires the event again
  stepSeconds(0.5);
  EXPECT_NEAR(lidX(), 1, kNear);
}

TEST_F(AnimatorTest, DeactivatingTheAnimatorsObjectFromAnEventStopsTheFrame) {
  auto* probe = door->addComponent<AnimationEventProbe>();
  // The track switches off the Door itself, which holds both the Animator and the probe, at the
  // very time the events are due. Tracks are applied before events are called, so neither event
  // gets through.
  AnimationClip c = clip("Hide", "isOpen", true, {track("", AnimatedProperty::Active, {{0.2f, Vec3(0)}})});
  c.events = {{0.2f, "Ping", {}, ""}, {0.2f, "Hit", 1, ""}};
  animator->clips = {c};
  animator->setBool("isOpen", true);
  stepSeconds(1);
  EXPECT_FALSE(door->activeSelf());
  EXPECT_TRUE(probe->calls.empty());  // the object went inactive before its events came due
}

}  // namespace
}  // namespace fb
