/*
 * Plays made-up events into the input state frame by frame and checks what comes out. The first
 * tests drive a bare Input through beginFrame(), which takes a frame's events and its length; the
 * later ones go through the engine's step(), so that the screen size, the touch stick and the UI
 * take part. Many tests are tables of frames run in order, where a row's result depends on the
 * rows before it. Positions are in pixels with y growing upwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/render_frame.hpp"
#include "platform/ui.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"

namespace fb::test {
namespace {

using Kind = InputEvent::Kind;

InputEvent at(Kind kind, Vec2 position, int touchId = 0) { return InputEvent::at(kind, position, touchId); }
// Builds an event that carries a name, a value or both; for key events the name is the key, for
// axis events the axis.
InputEvent named(Kind kind, std::string name, float value = 0) {
  InputEvent e;
  e.kind = kind;
  e.name = std::move(name);
  e.value = value;
  return e;
}
// For events where the number alone counts, such as wheel steps, or 1 and 0 for focus gained and
// lost.
InputEvent valued(Kind kind, float value) { return named(kind, "", value); }

// --- Pointer and keys -------------------------------------------------------------------------

struct EdgeFrame {
  std::vector<InputEvent> events;
  // Down and up tell what happened within the frame, held is the state at its end. A tap inside
  // one frame therefore gives true, false, true.
  bool wentDown, held, wentUp;
};

struct EdgeCase {
  const char* name;
  std::vector<EdgeFrame> frames;
};

TEST(InputTest, PointerEdgesLastOneFrame) {
  const Vec2 p{10, 20};
  std::vector<EdgeCase> cases = {
      {"press, hold, release",
       {{{at(Kind::PointerDown, p)}, true, true, false},
        {{}, false, true, false},
        {{at(Kind::PointerMove, {30, 40})}, false, true, false},
        {{at(Kind::PointerUp, p)}, false, false, true},
        {{}, false, false, false}}},
      {"tap inside one frame", {{{at(Kind::PointerDown, p), at(Kind::PointerUp, p)}, true, false, true}, {{}, false, false, false}}},
      {"release and press again in one frame",
       {{{at(Kind::PointerDown, p)}, true, true, false}, {{at(Kind::PointerUp, p), at(Kind::PointerDown, p)}, true, true, true}}},
      {"a second down while held is no new press",
       {{{at(Kind::PointerDown, p)}, true, true, false}, {{at(Kind::PointerDown, p)}, false, true, false}}},
      {"an up without a down", {{{at(Kind::PointerUp, p)}, false, false, false}}},
  };
  for (const EdgeCase& c : cases) {
    // A fresh Input per case keeps a pointer left held by one case out of the next.
    Input input;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << ", frame " << i);
      const EdgeFrame& f = c.frames[i];
      input.beginFrame(f.events, 1.0f / 60);
      EXPECT_EQ(input.pointerWentDown(), f.wentDown);
      EXPECT_EQ(input.pointerHeld(), f.held);
      EXPECT_EQ(input.pointerWentUp(), f.wentUp);
    }
  }
}

// The delta runs from the last position of the previous frame to the last one of this frame,
// whatever lies between: (130, 80) - (100, 100) = (30, -20). A frame without a move gives zero.
TEST(InputTest, PointerPositionAndDeltaAreFromTheLastFrame) {
  Input input;
  input.beginFrame({at(Kind::PointerMove, {100, 100})}, 0.016f);
  input.beginFrame({at(Kind::PointerMove, {120, 90}), at(Kind::PointerMove, {130, 80})}, 0.016f);
  EXPECT_EQ(input.pointerPosition(), Vec2(130, 80));
  EXPECT_EQ(input.pointerDelta(), Vec2(30, -20));
  input.beginFrame({}, 0.016f);
  EXPECT_EQ(input.pointerDelta(), Vec2(0, 0));
}

TEST(InputTest, KeyEdgesLastOneFrame) {
  std::vector<EdgeCase> cases = {
      {"press, hold, release",
       {{{named(Kind::KeyDown, "w")}, true, true, false},
        {{}, false, true, false},
        {{named(Kind::KeyUp, "w")}, false, false, true},
        {{}, false, false, false}}},
      {"down and up in one frame", {{{named(Kind::KeyDown, "w"), named(Kind::KeyUp, "w")}, true, false, true}}},
      {"key repeat is no new press",
       {{{named(Kind::KeyDown, "w")}, true, true, false}, {{named(Kind::KeyDown, "w")}, false, true, false}}},
  };
  for (const EdgeCase& c : cases) {
    Input input;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << ", frame " << i);
      input.beginFrame(c.frames[i].events, 1.0f / 60);
      EXPECT_EQ(input.keyDown("w"), c.frames[i].wentDown);
      EXPECT_EQ(input.key("w"), c.frames[i].held);
      EXPECT_EQ(input.keyUp("w"), c.frames[i].wentUp);
      EXPECT_FALSE(input.key("s"));
    }
  }
}

// --- Touches ----------------------------------------------------------------------------------

TEST(InputTest, TouchPhasesFollowTheFinger) {
  Input input;
  struct Frame {
    std::vector<InputEvent> events;
    TouchPhase phase;
    // The delta is measured against the frame before, so the moves to (105, 98) and (110, 95) from
    // (100, 100) add up to (10, -5). An end event can move the finger too: 120 - 110 = 10.
    Vec2 position, delta;
  } frames[] = {
      {{at(Kind::TouchBegin, {100, 100}, 3)}, TouchPhase::Began, {100, 100}, {0, 0}},
      {{}, TouchPhase::Stationary, {100, 100}, {0, 0}},
      {{at(Kind::TouchMove, {105, 98}, 3), at(Kind::TouchMove, {110, 95}, 3)}, TouchPhase::Moved, {110, 95}, {10, -5}},
      {{}, TouchPhase::Stationary, {110, 95}, {0, 0}},
      {{at(Kind::TouchEnd, {120, 95}, 3)}, TouchPhase::Ended, {120, 95}, {10, 0}},
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    input.beginFrame(frames[i].events, 1.0f / 60);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 3);
    EXPECT_EQ(input.touch(0).phase, frames[i].phase);
    EXPECT_EQ(input.touch(0).position, frames[i].position);
    EXPECT_EQ(input.touch(0).deltaPosition, frames[i].delta);
  }
  // The ended touch was listed for one frame and now drops out.
  input.beginFrame({}, 1.0f / 60);
  EXPECT_EQ(input.touchCount(), 0);
  input.beginFrame({at(Kind::TouchMove, {1, 1}, 3), at(Kind::TouchEnd, {1, 1}, 3)}, 1.0f / 60);
  EXPECT_EQ(input.touchCount(), 0);  // a finger that is gone does not come back
}

// A touch shows one phase a frame, so a begin and an end that arrive together are spread over two:
// Began now, and Ended in the next frame although that one has no events.
TEST(InputTest, QuickTapShowsBeganThenEnded) {
  Input input;
  input.beginFrame({at(Kind::TouchBegin, {5, 5}, 1), at(Kind::TouchEnd, {6, 5}, 1)}, 1.0f / 60);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  input.beginFrame({}, 1.0f / 60);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  input.beginFrame({}, 1.0f / 60);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTest, FingersComeAndGoIndependently) {
  Input input;
  input.beginFrame({at(Kind::TouchBegin, {1, 1}, 1), at(Kind::TouchBegin, {2, 2}, 2)}, 1.0f / 60);
  input.beginFrame({at(Kind::TouchEnd, {1, 1}, 1), at(Kind::TouchMove, {3, 3}, 2)}, 1.0f / 60);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Moved);
  input.beginFrame({at(Kind::TouchBegin, {4, 4}, 1)}, 1.0f / 60);  // the id is free again
  ASSERT_EQ(input.touchCount(), 2);
  // Finger 1's ended entry has left the list, so finger 2 moves up to index 0 and the new touch
  // goes to the end. An index is thus no lasting name for a finger; fingerId is.
  EXPECT_EQ(input.touch(0).fingerId, 2);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touch(1).fingerId, 1);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
}

TEST(InputTest, HeldMouseStandsInAsFingerZero) {
  Input input;
  struct Frame {
    std::vector<InputEvent> events;
    int count;
    TouchPhase phase;
    Vec2 delta;
  } frames[] = {
      {{at(Kind::PointerDown, {50, 60})}, 1, TouchPhase::Began, {0, 0}},
      {{at(Kind::PointerMove, {60, 60})}, 1, TouchPhase::Moved, {10, 0}},
      {{}, 1, TouchPhase::Stationary, {0, 0}},
      {{at(Kind::PointerUp, {60, 70})}, 1, TouchPhase::Ended, {0, 10}},
      {{}, 0, TouchPhase::Began, {0, 0}},
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    input.beginFrame(frames[i].events, 1.0f / 60);
    ASSERT_EQ(input.touchCount(), frames[i].count);
    // With no touch there is nothing to read, so the phase and delta given in that row are mere
    // fillers.
    if (frames[i].count == 0) continue;
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(0).phase, frames[i].phase);
    EXPECT_EQ(input.touch(0).deltaPosition, frames[i].delta);
  }
  // A real finger replaces the stand-in.
  input.beginFrame({at(Kind::PointerDown, {50, 60}), at(Kind::TouchBegin, {50, 60}, 7)}, 1.0f / 60);
  // The mouse goes down in the same frame, yet only finger 7 is listed, so one press is not
  // counted twice.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 7);
}

// --- Axes and window events -------------------------------------------------------------------

TEST(InputTest, WalkAxesAddKeysAndScriptedValues) {
  // An axis adds up its two sides and the scripted value and is then limited to the range from -1
  // to 1: d with 0.5 makes 1.5 and reads 1, a with 0.5 makes -0.5.
  struct Case {
    std::vector<std::string> keys;
    float scriptedHorizontal;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0, 0},
      {{"d"}, 0, 1, 0},
      {{"right"}, 0, 1, 0},
      {{"a", "d"}, 0, 0, 0},
      {{"left", "up"}, 0, -1, 1},
      {{"s"}, 0, 0, -1},
      {{"d", "right"}, 0, 1, 0},  // two keys for one side are still one
      {{}, 0.25f, 0.25f, 0},
      {{"d"}, 0.5f, 1, 0},        // never past full deflection
      {{"a"}, 0.5f, -0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, scripted " << c.scriptedHorizontal);
    Input input;
    std::vector<InputEvent> events;
    for (auto& k : c.keys) events.push_back(named(Kind::KeyDown, k));
    events.push_back(named(Kind::Axis, "Horizontal", c.scriptedHorizontal));
    input.beginFrame(events, 1.0f / 60);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), c.vertical);
  }
}

TEST(InputTest, PointerAndWheelAxesMeasureThisFrameOnly) {
  Input input;
  // A value set by hand stays, so it still reads 1 two frames later, while the pointer and wheel
  // axes fall back to zero in a frame without events.
  input.setAxis("Jump", 1);
  input.beginFrame({at(Kind::PointerMove, {100, 100})}, 1.0f / 60);
  input.beginFrame({at(Kind::PointerMove, {200, 80}), valued(Kind::Scroll, 1), valued(Kind::Scroll, 2)}, 1.0f / 60);
  // The pointer axes are a tenth of the movement in pixels: 100 across gives 10, and -20 gives -2.
  // Wheel steps add up over the frame and are scaled likewise: 1 + 2 become 0.3.
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 10);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -2);
  EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0.3f);
  EXPECT_FLOAT_EQ(input.axis("Jump"), 1);
  EXPECT_FLOAT_EQ(input.axis("Nothing"), 0);
  input.beginFrame({}, 1.0f / 60);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0);
  EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0);
}

TEST(InputTest, FocusAndQuitEvents) {
  Input input;
  EXPECT_TRUE(input.focused());
  input.beginFrame({valued(Kind::Focus, 0)}, 1.0f / 60);
  EXPECT_FALSE(input.focused());
  EXPECT_FALSE(input.quitRequested());
  input.beginFrame({valued(Kind::Focus, 1), valued(Kind::Quit, 0)}, 1.0f / 60);
  EXPECT_TRUE(input.focused());
  EXPECT_TRUE(input.quitRequested());
  input.beginFrame({}, 1.0f / 60);
  EXPECT_TRUE(input.quitRequested());  // a quit request stays
}

// --- In the engine: screen-relative scaling and the touch rig ---------------------------------

class InputEngineTest : public EngineTest {
 protected:
  // Fetched from the engine on each call, because restart() replaces the engine and a stored
  // reference would go with the old one.
  Input& input() { return engine().input(); }
};

// At 2560 wide, the 200 pixels moved count as 100 on a 1280 wide screen, so the axis gives the
// same 10 as there.
TEST_F(InputEngineTest, PointerAxesAreMeasuredAt1280Wide) {
  engine().setScreenSize({2560, 1440});
  step(1.0 / 60, {at(Kind::PointerMove, {100, 100})});
  step(1.0 / 60, {at(Kind::PointerMove, {300, 100})});
  EXPECT_FLOAT_EQ(input().axis("Mouse X"), 10);
}

class TouchRigTest : public InputEngineTest {
 protected:
  TouchRigTest() { rig = world().create("Rig")->addComponent<TouchControlRig>(); }
  TouchControlRig* rig = nullptr;
};

TEST_F(TouchRigTest, PressInsideItsAreaSteersTheWalkAxes) {
  step(1.0 / 60, {at(Kind::PointerDown, {200, 200})});
  EXPECT_TRUE(rig->active());
  // The stick's centre is where the press lands, not a fixed point, so a press alone gives no
  // deflection.
  EXPECT_EQ(rig->stickOrigin(), Vec2(200, 200));
  step(1.0 / 60, {at(Kind::PointerMove, {245, 200})});  // half the radius of 90
  EXPECT_FLOAT_EQ(rig->stick().x, 0.5f);
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0.5f);
  // The pointer is straight above the origin, so x is 0 again, and the 300 pixels upwards are
  // limited to 1.
  step(1.0 / 60, {at(Kind::PointerMove, {200, 500})});  // far past the radius
  EXPECT_FLOAT_EQ(rig->stick().x, 0);
  EXPECT_FLOAT_EQ(rig->stick().y, 1);
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
  step(1.0 / 60, {at(Kind::PointerUp, {200, 500})});
  EXPECT_FALSE(rig->active());
  EXPECT_EQ(rig->stick(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
}

TEST_F(TouchRigTest, RadiusScalesWithTheScreen) {
  engine().setScreenSize({2560, 1440});
  step(1.0 / 60, {at(Kind::PointerDown, {400, 400})});
  step(1.0 / 60, {at(Kind::PointerMove, {310, 400})});
  // At twice the width the radius is 180 pixels, so 90 to the left are half of it.
  EXPECT_FLOAT_EQ(rig->stick().x, -0.5f);
}

TEST_F(TouchRigTest, DisabledRigNoLongerSteers) {
  step(1.0 / 60, {at(Kind::PointerDown, {200, 200})});
  step(1.0 / 60, {at(Kind::PointerMove, {290, 200})});
  ASSERT_FLOAT_EQ(input().axis("Horizontal"), 1);
  // No step comes before the checks: switching off must clear the stick and its axis at once, not
  // in the next frame.
  rig->setEnabled(false);
  EXPECT_FALSE(rig->active());
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
  // The pointer is still down here; a destroyed rig must neither steer nor leave a value behind.
  world().destroy(&rig->gameObject());
  step(1.0 / 60, {at(Kind::PointerMove, {250, 200})});
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
}

// The rig in a scene with a button over its half of the screen (1280x720; the button's centre is
// at (100, 100)) and a text in the middle.
class RigSceneTest : public InputEngineTest {
 protected:
  RigSceneTest() {
    loadFixtureScene("RUN_Rig");
    rig = object("Rig")->getComponent<TouchControlRig>();
    object("Canvas/Jump")->getComponent<Button>()->onClick.addListener([this] { ++jumps; });
    // Gives the scene its first frame before a test sends a press or counts what is drawn.
    step();
  }
  // The tests compare this with a count taken earlier in the same scene, so how much the button
  // and the text draw does not matter.
  int uiDrawCount() { return static_cast<int>(engine().buildRenderFrame().ui.size()); }
  TouchControlRig* rig = nullptr;
  int jumps = 0;
};

TEST_F(RigSceneTest, TouchesAndKeysSetTheWalkAxes) {
  struct Frame {
    std::vector<InputEvent> events;
    // The stick's share is the offset from where the touch began over the radius of 90: from (300,
    // 300) to (345, 345) is 45 each way, so 0.5 and 0.5.
    float horizontal, vertical;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  } cases[] = {
      {"a finger on the left half, dragged up and right",
       {{{at(Kind::TouchBegin, {300, 300}, 4)}, 0, 0},
        {{at(Kind::TouchMove, {345, 345}, 4)}, 0.5f, 0.5f},
        {{at(Kind::TouchMove, {300, 120}, 4)}, 0, -1},
        {{at(Kind::TouchEnd, {300, 120}, 4)}, 0, 0}}},
      {"a finger on the right half does not start the stick",
       {{{at(Kind::TouchBegin, {900, 300}, 1)}, 0, 0}, {{at(Kind::TouchMove, {990, 300}, 1)}, 0, 0}}},
      {"a finger that began on the right and slides left still does not",
       {{{at(Kind::TouchBegin, {700, 300}, 1)}, 0, 0}, {{at(Kind::TouchMove, {300, 300}, 1)}, 0, 0},
        {{at(Kind::TouchMove, {390, 300}, 1)}, 0, 0}}},
      {"the stick follows its own finger, not a second one",
       {{{at(Kind::TouchBegin, {300, 300}, 1)}, 0, 0},
        {{at(Kind::TouchBegin, {200, 300}, 2), at(Kind::TouchMove, {255, 300}, 2)}, 0, 0},
        {{at(Kind::TouchMove, {255, 300}, 1)}, -0.5f, 0},
        {{at(Kind::TouchEnd, {255, 300}, 2)}, -0.5f, 0}}},
      {"the mouse drives it as finger 0",
       {{{at(Kind::PointerDown, {400, 400})}, 0, 0}, {{at(Kind::PointerMove, {400, 445})}, 0, 0.5f}}},
      {"keys and stick add up to full deflection at most",
       {{{named(Kind::KeyDown, "d"), at(Kind::TouchBegin, {300, 300}, 1)}, 1, 0},
        {{at(Kind::TouchMove, {255, 300}, 1), named(Kind::KeyDown, "up")}, 0.5f, 1},
        {{named(Kind::KeyUp, "d"), named(Kind::KeyDown, "left")}, -1, 1}}},
  };
  for (const Case& c : cases) {
    // A new engine starts the case with no finger or key held. The rig pointer set in the
    // constructor belongs to the engine replaced here and must not be used after this; the checks
    // below go through input().
    restart(fixturesDir());
    loadFixtureScene("RUN_Rig");
    step();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << ", frame " << i);
      step(1.0 / 60, c.frames[i].events);
      // Keys and stick add up before the limit: in the last case d and a stick at -0.5 give 0.5,
      // and once left replaces d, -1 - 0.5 is limited to -1.
      EXPECT_FLOAT_EQ(input().axis("Horizontal"), c.frames[i].horizontal);
      EXPECT_FLOAT_EQ(input().axis("Vertical"), c.frames[i].vertical);
    }
  }
}

TEST_F(RigSceneTest, SwitchedOffTheWalkAxesReadZeroWhateverIsHeldAndTheStickHides) {
  // The key, the scripted axis and the stick are all in play, so switching off has to silence
  // three sources.
  step(1.0 / 60, {at(Kind::TouchBegin, {300, 300}, 1), named(Kind::KeyDown, "w"), named(Kind::Axis, "Horizontal", 0.5f)});
  step(1.0 / 60, {at(Kind::TouchMove, {390, 300}, 1)});
  ASSERT_FLOAT_EQ(input().axis("Vertical"), 1);
  const int drawnWithStick = uiDrawCount();
  rig->setEnabled(false);
  step();
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
  EXPECT_EQ(uiDrawCount(), drawnWithStick - 2) << "the base and the knob are gone";
  // The finger is still down and moves on, which must not bring the stick back while the rig is
  // off.
  step(1.0 / 60, {at(Kind::TouchMove, {300, 390}, 1)});
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 0);
  // Switched on again, the keys count at once; the stick waits for a fresh touch.
  rig->setEnabled(true);
  step(1.0 / 60, {at(Kind::TouchMove, {300, 300}, 1)});
  EXPECT_FALSE(rig->active());
  EXPECT_FLOAT_EQ(input().axis("Vertical"), 1);
}

TEST_F(RigSceneTest, TheStickIsDrawnWhereTheThumbLandsWithTheKnobAtItsDeflection) {
  const int drawnAtRest = uiDrawCount();
  step(1.0 / 60, {at(Kind::TouchBegin, {300, 300}, 1)});
  step(1.0 / 60, {at(Kind::TouchMove, {345, 300}, 1)});
  std::vector<UiDraw> ui = engine().buildRenderFrame().ui;
  ASSERT_EQ(static_cast<int>(ui.size()), drawnAtRest + 2);
  // The stick adds its two draws at the end of the list, the base before the knob.
  const UiDraw& base = ui[ui.size() - 2];
  const UiDraw& knob = ui.back();
  // The base is centred on the point of touch with the radius of 90: 300 - 90 = 210 and 300 + 90 =
  // 390. The knob is 80 wide and follows the thumb to x = 345.
  EXPECT_EQ(base.rect.min, Vec2(210, 210));
  EXPECT_EQ(base.rect.max, Vec2(390, 390));
  EXPECT_NE(base.sprite, nullptr);
  EXPECT_EQ(knob.rect.min, Vec2(345 - 40, 300 - 40));
  EXPECT_EQ(knob.rect.max, Vec2(345 + 40, 300 + 40));
  step(1.0 / 60, {at(Kind::TouchEnd, {345, 300}, 1)});
  EXPECT_EQ(uiDrawCount(), drawnAtRest);
}

// A tap on a button over the left half presses the button and leaves the stick alone.
TEST_F(RigSceneTest, APressOnAButtonBelongsToTheUi) {
  step(1.0 / 60, {at(Kind::PointerDown, {100, 100})});
  EXPECT_FALSE(rig->active());
  // Had the stick taken the press, 40 pixels would deflect it by 40 / 90, about 0.44. The release
  // at the new place still counts as a click.
  step(1.0 / 60, {at(Kind::PointerMove, {140, 100})});
  step(1.0 / 60, {at(Kind::PointerUp, {140, 100})});
  EXPECT_EQ(jumps, 1);
  EXPECT_FLOAT_EQ(input().axis("Horizontal"), 0);
  step(1.0 / 60, {at(Kind::TouchBegin, {100, 100}, 3), at(Kind::TouchMove, {150, 100}, 3)});
  EXPECT_FALSE(rig->active()) << "a second finger on the button does not start it either";
  step(1.0 / 60, {at(Kind::TouchEnd, {150, 100}, 3)});
  // The same finger id, let go in the frame before, may start the stick here: the refusal above
  // was about the place, not the finger.
  step(1.0 / 60, {at(Kind::TouchBegin, {100, 300}, 3)});  // beside the button
  EXPECT_TRUE(rig->active());
}

}  // namespace
}  // namespace fb::test
