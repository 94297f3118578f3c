/*
 * Checks the easing curves as plain functions, then drives tweens through a whole engine on its
 * virtual clock. The engine tests share one path: start a tween on an object, advance the clock by
 * frames, then read the transform, the handle or the number of live tweens. Starting a tween moves
 * nothing by itself, as values and completions arrive only while frames are stepped. Completion
 * callbacks capture the test's locals by reference, so they must run before the test returns.
 */
#include "platform/tween.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

using test::EngineTest;

// This tolerance is for values read partway, where float rounding shows. Finished positions are
// mostly compared exactly.
constexpr float kNear = 1e-3f;

// Angular distance in degrees, so 359.9 and 0.1 read as close.
float angleGap(float a, float b) {
  // For 359.9 and 0.1 the difference is 359.8, and the smaller of that and 360 - 359.8 is 0.2.
  float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

// With a linear ease the value halfway through is the plain midpoint. The initializers used in
// these tests give the ease, the realtime flag, the fast rotation flag and the completion
// callback, in that order.
TweenOptions linear() { return TweenOptions{Ease::Linear}; }

class TweenTest : public EngineTest {
 protected:
  Tweens& tweens() { return engine().tweens(); }
  GameObject* object() { return world().create("Box"); }
};

TEST(ApplyEase, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walking the enum's own table means an ease added there is checked without touching this test.
  for (auto& [name, number] : EnumInfo<Ease>::values) {
    Ease ease = static_cast<Ease>(number);
    EXPECT_NEAR(applyEase(ease, 0), 0, 1e-6f) << name;
    EXPECT_NEAR(applyEase(ease, 1), 1, 1e-6f) << name;
  }
}

// Symmetric curves pass through 0.5 at the middle whatever their power, so the quadratic and cubic
// in-out eases are sampled elsewhere: InOutQuad at 0.25 gives 2 * 0.25 * 0.25 = 0.125. The back
// eases leave the unit range, InBack dipping to -0.0877 and OutBack mirroring it at 1.0877.
TEST(ApplyEase, MidpointsFollowEachCurve) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::Default, 0.5f, 0.75f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f},
      {Ease::OutSine, 0.5f, 0.70711f},  {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.08770f},  {Ease::OutBack, 0.5f, 1.08770f},  {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutElastic, 0.5f, 1.015625f},
  };
  for (const Case& c : cases) EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 1e-4f) << enumName(c.ease);
}

// Unclamped, InCubic would give -1 at t = -1, and OutBack at 2 would shoot far past 1.
TEST(ApplyEase, ClampsOutsideTheUnitRange) {
  EXPECT_EQ(applyEase(Ease::InCubic, -1), 0);
  EXPECT_EQ(applyEase(Ease::OutBack, 2), 1);
}

TEST_F(TweenTest, FinishesExactlyAtItsDuration) {
  GameObject* box = object();
  bool done = false;
  tweens().move(*box, Vec3(10, 0, 0), 0.5f, TweenOptions{Ease::Linear, false, false, [&] { done = true; }});
  // 0.49 of 0.5 seconds is 98 percent of the way, so x is 9.8 and the tween is still live.
  step(0.49);
  EXPECT_FALSE(done);
  EXPECT_NEAR(box->transform().position().x, 9.8f, kNear);
  step(0.01);
  EXPECT_TRUE(done);
  // Equality is exact here: a finished tween leaves the object on its target, with no rounding
  // left over from the steps.
  EXPECT_EQ(box->transform().position(), Vec3(10, 0, 0));
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, FinishesOnTheFrameThatReachesItsDuration) {
  GameObject* box = object();
  auto handle = tweens().move(*box, Vec3(1, 0, 0), 0.5f);
  // After 29 frames of 1/60 the clock reads about 0.483, short of 0.5. The thirtieth frame reaches
  // it.
  stepSeconds(29.0 / 60.0);
  EXPECT_TRUE(tweens().isRunning(handle));
  step();
  EXPECT_FALSE(tweens().isRunning(handle));
}

TEST_F(TweenTest, EachPropertyIsHalfwayAtHalfTimeAndEndsOnTarget) {
  struct Case {
    const char* name;
    std::function<void(Tweens&, GameObject&)> start;
    std::function<Vec3(GameObject&)> read;
    Vec3 half, end;
  };
  // The parent is offset and scaled so world and local targets differ.
  Case cases[] = {
      {"move", [](Tweens& t, GameObject& o) { t.move(o, Vec3(4, 12, 0), 1, linear()); },
       [](GameObject& o) { return o.transform().position(); }, Vec3(3.5f, 7, 0), Vec3(4, 12, 0)},
      {"moveLocal", [](Tweens& t, GameObject& o) { t.moveLocal(o, Vec3(2, 0, 4), 1, linear()); },
       [](GameObject& o) { return o.transform().localPosition; }, Vec3(1.5f, 0.5f, 2), Vec3(2, 0, 4)},
      {"moveY", [](Tweens& t, GameObject& o) { t.moveY(o, 22, 1, linear()); },
       [](GameObject& o) { return o.transform().position(); }, Vec3(3, 12, 0), Vec3(3, 22, 0)},
      {"scale", [](Tweens& t, GameObject& o) { t.scale(o, Vec3(3, 1, 5), 1, linear()); },
       [](GameObject& o) { return o.transform().localScale; }, Vec3(2, 1, 3), Vec3(3, 1, 5)},
  };
  // The parent maps local (1, 1, 0) to world (1 + 2 * 1, 2 * 1, 0) = (3, 2, 0). So move is halfway
  // to (4, 12, 0) at (3.5, 7, 0), while moveLocal goes from (1, 1, 0) to (2, 0, 4) and passes
  // (1.5, 0.5, 2). The scale case reads the local scale, which the parent's factor of 2 does not
  // touch.
  for (Case& c : cases) {
    GameObject* parent = world().create(std::string("Parent-") + c.name);
    parent->transform().localPosition = Vec3(1, 0, 0);
    parent->transform().localScale = Vec3(2, 2, 2);
    GameObject* child = world().create("Child", parent);
    child->transform().localPosition = Vec3(1, 1, 0);  // world (3, 2, 0)
    c.start(tweens(), *child);
    step(0.5);
    Vec3 half = c.read(*child);
    step(0.5);
    Vec3 end = c.read(*child);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(half[i], c.half[i], kNear) << c.name << " axis " << i;
      EXPECT_NEAR(end[i], c.end[i], kNear) << c.name << " axis " << i;
    }
  }
}

TEST_F(TweenTest, RealtimeTweenRunsAtTimeScaleZeroWhileAScaledOneStandsStill) {
  GameObject* scaled = object();
  GameObject* real = object();
  // At scale 0 the scaled clock stands still, so only the tween with the realtime flag can reach
  // its one second.
  time().setScale(0);
  auto scaledHandle = tweens().move(*scaled, Vec3(5, 0, 0), 1);
  auto realHandle = tweens().move(*real, Vec3(5, 0, 0), 1, TweenOptions{Ease::Default, true});
  stepSeconds(1);
  EXPECT_FALSE(tweens().isRunning(realHandle));
  EXPECT_EQ(real->transform().position(), Vec3(5, 0, 0));
  EXPECT_TRUE(tweens().isRunning(scaledHandle));
  EXPECT_EQ(scaled->transform().position(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, ScaledTweenFollowsTheTimeScale) {
  GameObject* box = object();
  time().setScale(0.5f);
  tweens().move(*box, Vec3(8, 0, 0), 1, linear());
  // One real second at scale 0.5 is half a second on the scaled clock, so the tween is halfway to
  // 8.
  step(1);
  EXPECT_NEAR(box->transform().position().x, 4, kNear);
}

TEST_F(TweenTest, DestroyedObjectEndsTheTweenWithoutCompleting) {
  GameObject* box = object();
  int completions = 0;
  tweens().move(*box, Vec3(1, 0, 0), 0.5f, TweenOptions{Ease::Default, false, false, [&] { ++completions; }});
  step();
  // The tween has run for one frame by now, so it is dropped midway. It must leave the list
  // without calling its completion.
  world().destroy(box);
  stepSeconds(1);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheNextTweenPhase) {
  GameObject* box = object();
  bool done = false;
  tweens().move(*box, Vec3(3, 0, 0), 0, TweenOptions{Ease::Default, false, false, [&] { done = true; }});
  // Even with no duration, neither the callback nor the move happens inside the call that makes
  // the tween. Both wait for the next step.
  EXPECT_FALSE(done);
  EXPECT_EQ(box->transform().position(), Vec3(0, 0, 0));
  step();
  EXPECT_TRUE(done);
  EXPECT_EQ(box->transform().position(), Vec3(3, 0, 0));
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenIsCreated) {
  GameObject* box = object();
  box->transform().localPosition = Vec3(2, 0, 0);
  tweens().moveLocal(*box, Vec3(4, 0, 0), 1, linear());
  box->transform().localPosition = Vec3(100, 0, 0);  // moved by someone else: the tween overrides
  step(0.5);
  // Halfway from the stored start 2 to 4 is 3. A start read again after the jump to 100 would give
  // 52.
  EXPECT_NEAR(box->transform().localPosition.x, 3, kNear);
}

TEST_F(TweenTest, CompletionCanChainATweenThatStartsAdvancingNextFrame) {
  GameObject* box = object();
  Tweens& t = tweens();
  t.moveLocal(*box, Vec3(1, 0, 0), 0.5f, TweenOptions{Ease::Linear, false, false, [&] {
                t.moveLocal(*box, Vec3(1, 2, 0), 0.5f, linear());
              }});
  // This step ends the first tween, and its callback adds the second, the one still counted below.
  // The second takes nothing from this frame's 0.5 seconds, or it would already be finished.
  step(0.5);
  EXPECT_EQ(box->transform().localPosition, Vec3(1, 0, 0));
  EXPECT_EQ(t.count(), 1u);
  step(0.25);
  // 0.25 of 0.5 seconds is half the way from y = 0 to 2.
  EXPECT_NEAR(box->transform().localPosition.y, 1, kNear);
}

TEST_F(TweenTest, CompletionMayCancelOthersAndDestroyItsObject) {
  GameObject* a = object();
  GameObject* b = object();
  Tweens& t = tweens();
  bool bCompleted = false, restartCompleted = false;
  auto bHandle = t.move(*b, Vec3(1, 0, 0), 1, TweenOptions{Ease::Default, false, false, [&] { bCompleted = true; }});
  // The callback cancels, destroys and adds while the tweens are being advanced, so the tween list
  // has to withstand changes from inside a completion. The object a is still usable after destroy
  // because it is only removed at the end of the frame.
  t.move(*a, Vec3(1, 0, 0), 0.5f, TweenOptions{Ease::Default, false, false, [&] {
           t.cancel(bHandle);
           world().destroy(a);
           t.move(*a, Vec3(5, 5, 5), 0.1f, TweenOptions{Ease::Default, false, false, [&] { restartCompleted = true; }});
         }});
  stepSeconds(0.5);
  EXPECT_FALSE(t.isRunning(bHandle));
  // By 1.5 seconds in all, both the one second tween on b and the short one made in the callback
  // would have completed had they lived.
  stepSeconds(1);
  EXPECT_FALSE(bCompleted);
  EXPECT_FALSE(restartCompleted);  // its object went at the end of the frame it was made in
  EXPECT_EQ(t.count(), 0u);
}

TEST_F(TweenTest, CancelledTweenStopsWithoutCompleting) {
  GameObject* box = object();
  bool done = false;
  auto handle = tweens().move(*box, Vec3(10, 0, 0), 1, TweenOptions{Ease::Linear, false, false, [&] { done = true; }});
  step(0.5);
  tweens().cancel(handle);
  EXPECT_FALSE(tweens().isRunning(handle));
  stepSeconds(1);
  EXPECT_FALSE(done);
  // Cancelling leaves the object where it was, at half of 10. It neither jumps to the target nor
  // returns to the start.
  EXPECT_NEAR(box->transform().position().x, 5, kNear);
}

TEST_F(TweenTest, LaterTweenOnTheSamePropertyAppliesLast) {
  GameObject* box = object();
  int completions = 0;
  auto count = TweenOptions{Ease::Linear, false, false, [&] { ++completions; }};
  tweens().moveLocal(*box, Vec3(10, 0, 0), 1, count);
  tweens().moveLocal(*box, Vec3(-10, 0, 0), 1, count);
  step(0.5);
  // Both tweens write x on this frame, first 5 and then -5, and the one created later wins.
  EXPECT_NEAR(box->transform().localPosition.x, -5, kNear);
  step(0.5);
  // The overridden tween still runs to its end and completes, so the shared callback counts two.
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, RotationTakesTheShortWayOnlyInFastMode) {
  struct Case {
    bool fast;
    float halfwayYaw;
  } cases[] = {{true, 0}, {false, 180}};
  for (const Case& c : cases) {
    GameObject* box = object();
    box->transform().setEulerAngles(Vec3(0, 350, 0));
    // From 350 to 10 the fast mode turns forward by 20 degrees, through 355 at a quarter and 0 at
    // half. Otherwise the angle runs down by 340 degrees, through 265 and 180. Both end at 10.
    tweens().rotate(*box, Vec3(0, 10, 0), 1, TweenOptions{Ease::Linear, false, c.fast});
    step(0.25);
    float quarter = box->transform().eulerAngles().y;
    step(0.25);
    float half = box->transform().eulerAngles().y;
    step(0.5);
    EXPECT_LT(angleGap(half, c.halfwayYaw), 0.1f) << "fast " << c.fast << ": " << half;
    // The quarter reading shows which way the turn goes, as 265 lies below the start of 350 and
    // 355 above it.
    EXPECT_LT(angleGap(quarter, c.fast ? 355 : 265), 0.1f) << "fast " << c.fast << ": " << quarter;
    EXPECT_LT(angleGap(box->transform().eulerAngles().y, 10), 0.1f);
  }
}

TEST_F(TweenTest, RotationTargetsWorldAnglesUnderARotatedParent) {
  GameObject* parent = object();
  parent->transform().setEulerAngles(Vec3(0, 90, 0));
  GameObject* child = world().create("Child", parent);
  tweens().rotate(*child, Vec3(0, 30, 0), 0.5f, TweenOptions{Ease::Default, false, true});
  step(0.5);
  EXPECT_LT(angleGap(child->transform().eulerAngles().y, 30), 0.1f);
  // The target is a world angle, so under a parent turned by 90 the child's local yaw must be 30 -
  // 90 = -60, which reads as 300.
  EXPECT_LT(angleGap(child->transform().localEulerAngles().y, 300), 0.1f);
}

}  // namespace
}  // namespace fb
