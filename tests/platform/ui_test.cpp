/*
 * Drives the UI layer through the engine test fixture: a test builds canvases and rectangles in a
 * world, optionally feeds pointer events into a frame, then reads back what the UI computed.
 * Results are read as pixel rectangles, a collected draw list, hit-test answers, component state
 * or values noted by two small recording components. Layout, drawing and hit checks query directly
 * for a given screen size, while buttons, sliders, scrolling and world picking need frames to be
 * stepped so that the events reach them. Expected coordinates grow to the right and upwards, and
 * most are worked out from a 1280x720 screen, where a default canvas has scale 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"

namespace fb::test {
namespace {

/// Records the values an event passes to its authored calls.
class UiTestRecorder : public Component {
  FB_COMPONENT(UiTestRecorder)
 public:
  std::vector<float> values;
  // Appending rather than keeping the last value lets a test check the order and the number of
  // notifications in one comparison.
  void Record(float v) { values.push_back(v); }
  // Makes Record available as an operation under its own name; the slider and scroll tests look it
  // up with the string "Record", so both names must change together.
  static void describe(TypeBuilder<UiTestRecorder>& t) { t.FB_OP(Record); }
};
FB_REGISTER_COMPONENT(UiTestRecorder)

/// Counts the pointer hooks its object receives.
class UiTestPointerProbe : public Component {
  FB_COMPONENT(UiTestPointerProbe)
 public:
  // Separate counters show a missing or repeated hook, such as a second press when the pointer
  // merely passes over the object.
  int downs = 0, drags = 0, ups = 0;
  void onPointerDown() override { ++downs; }
  void onPointerDrag() override { ++drags; }
  void onPointerUp() override { ++ups; }
  // Nothing is described because the tests read the counters straight from the component and bind
  // no operation to it.
  static void describe(TypeBuilder<UiTestPointerProbe>&) {}
};
FB_REGISTER_COMPONENT(UiTestPointerProbe)

struct RectSpec {
  // The defaults give a 100x100 rectangle centred in its parent. Test tables fill this struct by
  // position, as in {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}}, so swapping two fields would
  // silently change their meaning. Designated initializers also have to follow this order.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};
  Vec2 position{0, 0};
};

// Only the kind and the position are set; other fields of the event keep their defaults. Positions
// are in screen pixels, not canvas units.
InputEvent pointer(InputEvent::Kind kind, Vec2 at) {
  InputEvent e;
  e.kind = kind;
  e.position = at;
  return e;
}
InputEvent down(Vec2 at) { return pointer(InputEvent::Kind::PointerDown, at); }
InputEvent move(Vec2 at) { return pointer(InputEvent::Kind::PointerMove, at); }
InputEvent up(Vec2 at) { return pointer(InputEvent::Kind::PointerUp, at); }

// Compares each edge on its own so that a failure names the edge that moved. The tolerance of a
// thousandth of a pixel absorbs float rounding from scaling.
void expectRect(const ScreenRect& r, Vec2 min, Vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// The helpers build real world objects, so a test's hierarchy is whatever order it calls them in,
// and draw order and hit order depend on that.
class UiTest : public EngineTest {
 protected:
  Vec2 screen() { return engine().screenSize(); }

  // Returns the component, not the object: children are attached through canvas->gameObject().
  // Without a parent the canvas is a root; with one it is nested, which matters to the draw order
  // test.
  Canvas* addCanvas(const std::string& name, int sortingOrder = 0, GameObject* parent = nullptr) {
    auto* canvas = world().create(name, parent)->addComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
  }
  // The layout is split over two places: anchors, pivot and size go to the UiRect, while the
  // offset from the anchor goes to the transform's local position. Code that moves a rectangle
  // therefore moves its transform.
  GameObject* addRect(GameObject* parent, const std::string& name, const RectSpec& layout = {}) {
    GameObject* o = world().create(name, parent);
    auto* rect = o->addComponent<UiRect>();
    rect->anchorMin = layout.anchorMin;
    rect->anchorMax = layout.anchorMax;
    rect->pivot = layout.pivot;
    rect->sizeDelta = layout.size;
    o->transform().localPosition = Vec3(layout.position, 0);
    return o;
  }
  /// A rectangle with an image, centred in its parent and moved by `offset`.
  Image* addImage(GameObject* parent, const std::string& name, Vec2 size, Vec2 offset = {0, 0}) {
    return addRect(parent, name, {.size = size, .position = offset})->addComponent<Image>();
  }
  // Anchors on opposite corners make the rectangle as large as its parent, and the size is added
  // to that, so zero means an exact fit and a negative size insets it.
  static RectSpec fullScreen() { return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {0, 0}}; }

  // Collects afresh on each call with the current screen size, so a change to the scene or to the
  // screen shows up in the next call without stepping a frame.
  std::vector<UiDraw> drawn() {
    std::vector<UiDraw> out;
    engine().ui().collect(screen(), out);
    return out;
  }
  // Press and release arrive in the same frame, which checks that both events are handled in order
  // rather than only the last state of the pointer being seen.
  void tap(Vec2 at) { step(1.0 / 60, {down(at), up(at)}); }
};

// --- Layout -----------------------------------------------------------------------------------

TEST_F(UiTest, CanvasScaleBlendsWidthAndHeightRatiosGeometrically) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  } cases[] = {
      {{1280, 720}, 0.5f, 1},         {{2560, 1440}, 0.5f, 2},        {{1920, 720}, 0.5f, 1.2247449f},
      {{1920, 720}, 0, 1.5f},         {{1920, 720}, 1, 1},            {{640, 720}, 0.5f, 0.70710677f},
  };
  Canvas* canvas = addCanvas("Canvas");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(c.screen), c.expected, 1e-5f);
  }
}

// Offsets and sizes are in canvas units and are scaled together. For the centred case at 1920x720
// with match 0 the scale is 1.5: the centre is 960 + 100 * 1.5 = 1110 and half the width is 150,
// giving x from 960 to 1260. The bottom bar has width 1280 - 100 = 1180 units, so it runs from 50
// to 1230 before scaling.
TEST_F(UiTest, AnchoredAndStretchedRectsFollowTheScreen) {
  struct Case {
    const char* name;
    RectSpec rect;
    Vec2 screen;
    float match;
    Vec2 min, max;
  } cases[] = {
      {"centred, offset", {.size = {200, 100}, .position = {100, 50}}, {1280, 720}, 0.5f, {640, 360}, {840, 460}},
      {"centred, offset", {.size = {200, 100}, .position = {100, 50}}, {2560, 1440}, 0.5f, {1280, 720}, {1680, 920}},
      {"centred, offset", {.size = {200, 100}, .position = {100, 50}}, {1920, 720}, 0, {960, 360}, {1260, 510}},
      {"stretched, inset", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -40}}, {1280, 720}, 0.5f,
       {20, 20}, {1260, 700}},
      {"stretched, inset", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-40, -40}}, {1920, 720}, 0,
       {30, 30}, {1890, 690}},
      {"top right corner", {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}}, {1280, 720}, 0.5f, {1170, 660},
       {1270, 710}},
      {"top right corner", {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}}, {1920, 720}, 0, {1755, 630},
       {1905, 705}},
      // Stretched across the bottom: the pivot sits in the anchor box at its own fractions.
      {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {-100, 80}, {0, 10}}, {1280, 720}, 0.5f, {50, 10}, {1230, 90}},
      {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {-100, 80}, {0, 10}}, {1920, 720}, 0, {75, 15}, {1845, 135}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.screen.x << "x" << c.screen.y);
    Canvas* canvas = addCanvas("Canvas");
    canvas->matchWidthOrHeight = c.match;
    auto* rect = addRect(&canvas->gameObject(), "Rect", c.rect)->getComponent<UiRect>();
    expectRect(rect->screenRect(c.screen), c.min, c.max);
    // Each case gets its own canvas, and the old one goes away with its children before the next
    // is built, so cases do not build on one another's objects.
    world().destroy(&canvas->gameObject());
    step();
  }
}

// Taking the smaller ratio leaves spare room on the other axis instead of cutting the reference
// off. At 720x1280 the ratios are 0.75 and about 1.78, so the scale is 0.75 and the canvas
// measures 960 by about 1707 units.
TEST_F(UiTest, ExpandScalesByTheSmallerRatioSoTheReferenceAlwaysFits) {
  struct Case {
    Vec2 screen;
    float expected;
  } cases[] = {
      {{720, 1280}, 0.75f}, {{1080, 2400}, 1.125f}, {{2400, 1080}, 1.5f}, {{1280, 720}, 1}, {{1024, 768}, 1.0666667f},
  };
  Canvas* canvas = addCanvas("Canvas");
  canvas->scaleMode = CanvasScaleMode::Expand;
  canvas->referenceResolution = {960, 720};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_NEAR(canvas->scaleFactor(c.screen), c.expected, 1e-5f);
    // The screen in canvas units; neither side may fall below the 960x720 reference. The small
    // slack below allows for the division's rounding.
    Vec2 units = c.screen / canvas->scaleFactor(c.screen);
    EXPECT_GE(units.x, 960 - 1e-3f);
    EXPECT_GE(units.y, 720 - 1e-3f);
  }
}

// The margins are applied per axis: an axis whose anchors coincide keeps to the safe area, while a
// stretched axis uses the parent's full extent. The bottom bar shows both, spanning 50 to 1230 as
// if there were no side margins, yet starting at y 40. At 1280x720 the safe area is x 10 to 1250
// and y 40 to 700, so a centred panel has its centre at (630, 370), not (640, 360).
TEST_F(UiTest, SafeMarginsKeepPointAnchorsOffTheEdgesWhileStretchedRectsReachThem) {
  struct Case {
    const char* name;
    RectSpec outer;  // a child of the canvas
    RectSpec inner;  // a child of `outer`
    Vec2 screen;
    Vec2 min, max;   // of inner
  } cases[] = {
      {"a corner button in a full-screen screen", fullScreen(), {{1, 1}, {1, 1}, {1, 1}, {100, 50}},
       {1280, 720}, {1150, 650}, {1250, 700}},
      {"margins are reference units", fullScreen(), {{1, 1}, {1, 1}, {1, 1}, {100, 50}}, {2560, 1440},
       {2300, 1300}, {2500, 1400}},
      {"a backdrop reaches every edge", fullScreen(), fullScreen(), {1280, 720}, {0, 0}, {1280, 720}},
      {"a bottom bar spans the width and sits above the bottom margin", fullScreen(),
       {{0, 0}, {1, 0}, {0.5f, 0}, {-100, 80}}, {1280, 720}, {50, 40}, {1230, 120}},
      {"a panel centres in the safe area, its corners its own", {.size = {400, 200}},
       {{0, 1}, {0, 1}, {0, 1}, {10, 10}}, {1280, 720}, {430, 460}, {440, 470}},
      // The panel is pushed past the margin; what is anchored in it still keeps to the safe area.
      {"a panel past the margin", {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {-10, 20}},
       {{0, 1}, {0, 1}, {0, 1}, {10, 10}}, {1280, 720}, {10, 690}, {20, 700}},
      // A level page scrolled out of view laid its cards out from its own edge, over the page in view.
      {"a page scrolled out of view", {.size = {400, 200}, .position = {1280, 0}}, {.size = {10, 10}},
       {1280, 720}, {1905, 365}, {1915, 375}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = addCanvas("Canvas");
    // Four different values, so that mixing up two sides or the two axes gives a wrong rectangle
    // instead of passing by symmetry.
    canvas->safeMargins = {.left = 10, .top = 20, .right = 30, .bottom = 40};
    GameObject* outer = addRect(&canvas->gameObject(), "Outer", c.outer);
    // The inner rectangle is the one checked because it shows how margins pass through a parent.
    // The scrolled page has its centre at 630 + 1280 = 1910, off the screen, and its card must
    // stay centred there at 1905 to 1915 rather than be pulled back into the safe area.
    auto* inner = addRect(outer, "Inner", c.inner)->getComponent<UiRect>();
    expectRect(inner->screenRect(c.screen), c.min, c.max);
    world().destroy(&canvas->gameObject());
    step();
  }
}

// Fitting is judged on the whole block in both directions. At font size 20 one line needs more
// than 20 units and two lines need more than 40 but no more than 50, which is why rect heights of
// 20, 40 and 50 separate the cases. A single letter cannot be wrapped, so one that is too wide
// counts as one line that does not fit.
TEST_F(UiTest, TextKnowsWhetherItsWrappedLinesFitItsRect) {
  struct Case {
    const char* name;
    std::string text;
    Vec2 size;
    float fontSize;
    bool fits;
    std::size_t lines;
  } cases[] = {
      {"a short label", "OK", {200, 40}, 20, true, 1},
      {"wrapped lines taller than the rect", "Run a virus scan and restart the PC", {200, 40}, 20, false, 2},
      {"wrapped lines in a tall enough rect", "Run a virus scan and restart the PC", {200, 50}, 20, true, 2},
      {"a line taller than the rect", "OK", {200, 20}, 20, false, 1},
      {"a letter wider than the rect", "W", {10, 200}, 40, false, 1},
      {"empty text", "", {10, 10}, 40, true, 0},
  };
  Canvas* canvas = addCanvas("Canvas");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* label = addRect(&canvas->gameObject(), c.name, {.size = c.size});
    auto* text = label->addComponent<Text>();
    text->text = c.text;
    text->fontSize = c.fontSize;
    // The result is empty when no font is available, so it is asserted before it is read; the
    // failure message repeats the last log line, if there is one, to show the reason.
    std::optional<TextFit> fit = text->measure(screen());
    ASSERT_TRUE(fit) << "no font: " << (logLines().empty() ? "" : logLines().back());
    EXPECT_EQ(fit->fits, c.fits);
    EXPECT_EQ(fit->lines, c.lines);
    // Twice the screen draws everything twice as large: the same lines, twice the block.
    std::optional<TextFit> doubled = text->measure(screen() * 2.0f);
    EXPECT_EQ(doubled->lines, fit->lines);
    // The block size is in screen pixels, hence twice as large on twice the screen. Half a pixel
    // of slack is left for rounding in the glyph measurements.
    EXPECT_NEAR(doubled->size.x, 2 * fit->size.x, 0.5f);
    EXPECT_EQ(doubled->fits, fit->fits);
  }
}

// Needs no world or fixture, just a UiSystem with a bad path and a log callback. The failed load
// has to be remembered: font() is asked for twice and gives null both times, but a single line is
// logged, so a missing font does not flood the log.
TEST(UiFontTest, AFontThatCannotBeLoadedIsSaidOnceAndMeasuresNothing) {
  std::vector<std::string> lines;
  UiSystem ui("/nowhere/font.ttf", [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(ui.font(), nullptr);
  EXPECT_EQ(ui.font(), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/nowhere/font.ttf: cannot be read"), std::string::npos) << lines[0];
}

// The panel is 400x200 around (640, 360); at half scale it shrinks towards that pivot to x 540 to
// 740 and y 310 to 410. The children inherit the factor: the 100-unit corner square covers 50
// pixels, from 540 to 590.
TEST_F(UiTest, ScaleActsAroundThePivotAndCarriesToChildren) {
  Canvas* canvas = addCanvas("Canvas");
  GameObject* panel = addRect(&canvas->gameObject(), "Panel", {.size = {400, 200}});
  panel->transform().localScale = Vec3(0.5f, 0.5f, 1);
  GameObject* filling = addRect(panel, "Filling", fullScreen());
  GameObject* corner = addRect(panel, "Corner", {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}});
  GameObject* plain = world().create("Plain", panel);  // no UiRect: the panel's rectangle

  expectRect(panel->getComponent<UiRect>()->screenRect(screen()), {540, 310}, {740, 410});
  expectRect(filling->getComponent<UiRect>()->screenRect(screen()), {540, 310}, {740, 410});
  expectRect(corner->getComponent<UiRect>()->screenRect(screen()), {540, 310}, {590, 360});
  plain->addComponent<Image>();
  ASSERT_EQ(drawn().size(), 1u);
  expectRect(drawn()[0].rect, {540, 310}, {740, 410});
  // size() answers in unscaled units, so layout code that reads it gets the same number while a
  // panel is being scaled, unlike screenRect().
  EXPECT_EQ(panel->getComponent<UiRect>()->size(screen()), Vec2(400, 200));  // before scale
}

// --- Drawing ----------------------------------------------------------------------------------

TEST_F(UiTest, DrawOrderIsSortingOrderThenHierarchyThenDepthFirst) {
  // Each label's text is its own name, so the draw list can be read back as a list of names.
  auto label = [&](GameObject* parent, const std::string& name) {
    GameObject* o = addRect(parent, name);
    o->addComponent<Text>()->text = name;
    return o;
  };
  Canvas* overlay = addCanvas("Overlay", 5);  // first in the hierarchy, drawn last
  label(&overlay->gameObject(), "overlay");
  Canvas* first = addCanvas("First");
  GameObject* parent = label(&first->gameObject(), "parent");
  label(parent, "child");
  label(&first->gameObject(), "sibling");
  Canvas* popup = addCanvas("Popup", 9, &first->gameObject());  // nested, drawn on its own
  label(&popup->gameObject(), "popup");
  Canvas* inline_ = addCanvas("Inline", 0, &first->gameObject());  // nested, drawn in place
  label(&inline_->gameObject(), "inline");
  Canvas* second = addCanvas("Second");
  label(&second->gameObject(), "second");

  auto order = [&] {
    std::vector<std::string> texts;
    for (const UiDraw& d : drawn()) texts.push_back(*d.text);
    return texts;
  };
  const std::vector<std::string> expected{"parent", "child", "sibling", "inline", "second", "overlay", "popup"};
  EXPECT_EQ(order(), expected);
  first->setEnabled(false);  // registers again after Second, but still comes first in the hierarchy
  first->setEnabled(true);
  EXPECT_EQ(order(), expected);
}

// A Button on the same object multiplies the image's own colour instead of replacing it. Pressed
// multiplies red, green and blue by 0.8 and leaves alpha alone, so green goes from 0.5 to 0.4; not
// interactable multiplies all four channels by 0.6.
TEST_F(UiTest, ImagesCarryButtonTintFillAndSkipInvisible) {
  Canvas* canvas = addCanvas("Canvas");
  Image* image = addImage(&canvas->gameObject(), "Button", {200, 100});
  image->color = {1, 0.5f, 1, 1};
  auto* button = image->gameObject().addComponent<Button>();
  image->imageType = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  image->fillOrigin = 2;
  // Out of range on purpose: the fill amount is clamped, and the draw list must report 1.
  image->setFillAmount(1.5f);

  ASSERT_EQ(drawn().size(), 1u);
  UiDraw d = drawn()[0];
  EXPECT_EQ(d.color, (Color{1, 0.5f, 1, 1}));
  EXPECT_TRUE(d.filled);
  EXPECT_EQ(d.fillMethod, FillMethod::Radial360);
  EXPECT_EQ(d.fillOrigin, 2);
  EXPECT_EQ(d.fillAmount, 1.0f);

  step(1.0 / 60, {down({640, 360})});
  ASSERT_TRUE(button->pressed());
  EXPECT_EQ(drawn()[0].color, (Color{0.8f, 0.4f, 0.8f, 1}));
  // Releasing away from the button ends the press, so the tint read next comes from the disabled
  // state alone.
  step(1.0 / 60, {up({0, 0})});
  button->interactable = false;
  EXPECT_EQ(drawn()[0].color, (Color{0.6f, 0.3f, 0.6f, 0.6f}));

  // A fully transparent image is left out of the draw list, although it can still take the
  // pointer, as the Blocker in AnyUiTargetKeepsThePointerFromTheWorld does.
  image->color.a = 0;
  EXPECT_TRUE(drawn().empty());
}

// A renderer keeps a label's layout for the string it draws: a new text must come as a new string.
TEST_F(UiTest, ALabelDrawsTheSameSharedStringUntilItsTextChanges) {
  Canvas* canvas = addCanvas("Canvas");
  auto* text = addRect(&canvas->gameObject(), "Label")->addComponent<Text>();
  text->text = "0:37";
  // Holding this pointer keeps the old string alive, so its address cannot be reused by the new
  // one and comparing the two pointers is meaningful.
  const std::shared_ptr<const std::string> first = drawn().at(0).text;
  EXPECT_EQ(drawn().at(0).text, first);
  text->text = "0:36";
  const std::shared_ptr<const std::string> second = drawn().at(0).text;
  EXPECT_NE(second, first);
  EXPECT_EQ(*second, "0:36");
  EXPECT_EQ(*first, "0:37") << "a frame still holding the old string keeps its text";
}

// The font size in the draw list is already in pixels: 30 units on a canvas of scale 2 give 60,
// and a local scale of 0.5 brings that back to 30.
TEST_F(UiTest, TextSizeFollowsCanvasScaleAndPopInScale) {
  Canvas* canvas = addCanvas("Canvas");
  GameObject* label = addRect(&canvas->gameObject(), "Label");
  label->addComponent<Text>()->fontSize = 30;
  engine().setScreenSize({2560, 1440});
  EXPECT_FLOAT_EQ(drawn().at(0).fontSize, 60);
  label->transform().localScale = Vec3(0.5f, 0.5f, 1);
  EXPECT_FLOAT_EQ(drawn().at(0).fontSize, 30);
}

// Each switch is turned back on before the next is tried, so each empty draw list has one cause:
// the inactive object, the disabled canvas, then the disabled image.
TEST_F(UiTest, DisabledCanvasesAndInactiveObjectsDrawNothing) {
  Canvas* canvas = addCanvas("Canvas");
  Image* image = addImage(&canvas->gameObject(), "Image", {10, 10});
  ASSERT_EQ(drawn().size(), 1u);
  image->gameObject().setActive(false);
  EXPECT_TRUE(drawn().empty());
  image->gameObject().setActive(true);
  canvas->setEnabled(false);
  EXPECT_TRUE(drawn().empty());
  canvas->setEnabled(true);
  image->setEnabled(false);
  EXPECT_TRUE(drawn().empty());
}

// --- Hit testing ------------------------------------------------------------------------------

TEST_F(UiTest, HitPicksTheTopmostRaycastTarget) {
  Canvas* front = addCanvas("Front", 1);  // earlier in the hierarchy, but sorted above
  Image* frontImage = addImage(&front->gameObject(), "FrontImage", {100, 100}, {-300, 0});
  Canvas* back = addCanvas("Back");
  Image* background = addRect(&back->gameObject(), "Background", fullScreen())->addComponent<Image>();
  Image* panel = addImage(&background->gameObject(), "Panel", {400, 400});
  Image* earlier = addImage(&panel->gameObject(), "Earlier", {100, 100});
  Image* later = addImage(&panel->gameObject(), "Later", {100, 100});
  addImage(&back->gameObject(), "BackOnLeft", {100, 100}, {-300, 0});  // later, but under Front

  struct Case {
    const char* name;
    Vec2 point;
    const Image* expected;
  } cases[] = {
      {"later sibling over earlier", {640, 360}, later},
      {"panel beside its children", {640 + 150, 360}, panel},
      {"background beside the panel", {10, 10}, background},
      {"higher sorting order", {340, 360}, frontImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine().ui().hit(c.point, screen()), &c.expected->gameObject());
  }

  // Takes the candidates away one at a time, first by flag and then by deactivation, and the hit
  // falls through to the next one below.
  later->raycastTarget = false;
  EXPECT_EQ(engine().ui().hit({640, 360}, screen()), &earlier->gameObject());
  earlier->gameObject().setActive(false);
  EXPECT_EQ(engine().ui().hit({640, 360}, screen()), &panel->gameObject());
  auto* text = addRect(&panel->gameObject(), "Label")->addComponent<Text>();  // labels let taps through
  EXPECT_FALSE(text->raycastTarget);
  EXPECT_EQ(engine().ui().hit({640, 360}, screen()), &panel->gameObject());
}

// --- Buttons ----------------------------------------------------------------------------------

TEST_F(UiTest, ButtonClicksOnReleaseOverItself) {
  Canvas* canvas = addCanvas("Canvas");
  Image* image = addImage(&canvas->gameObject(), "Button", {200, 100});
  auto* button = image->gameObject().addComponent<Button>();
  GameObject* icon = addRect(&image->gameObject(), "Icon", {.size = {40, 40}});
  icon->addComponent<Image>();  // a press on the icon belongs to the button under it
  int clicks = 0;
  button->onClick.addListener([&] { ++clicks; });

  step(1.0 / 60, {down({640, 360})});
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(clicks, 0);
  step(1.0 / 60, {move({700, 380})});
  step(1.0 / 60, {up({700, 380})});
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(clicks, 1);

  tap({640, 360});  // on the icon, in one frame
  EXPECT_EQ(clicks, 2);

  step(1.0 / 60, {down({640, 360})});
  step(1.0 / 60, {move({100, 100}), up({100, 100})});  // dragged off before letting go
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->pressed());

  step(1.0 / 60, {down({100, 100})});  // pressed elsewhere, released on the button
  step(1.0 / 60, {up({640, 360})});
  EXPECT_EQ(clicks, 2);
}

// The interactable flag also governs click() called from code, not just the pointer. Hiding a held
// button drops the press, so the later release does not count and showing it again does not revive
// the click.
TEST_F(UiTest, NonInteractableOrHiddenButtonNeverFires) {
  Canvas* canvas = addCanvas("Canvas");
  Image* image = addImage(&canvas->gameObject(), "Button", {200, 100});
  auto* button = image->gameObject().addComponent<Button>();
  int clicks = 0;
  button->onClick.addListener([&] { ++clicks; });
  button->interactable = false;

  tap({640, 360});
  button->click();
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(clicks, 0);

  button->interactable = true;
  step(1.0 / 60, {down({640, 360})});
  image->gameObject().setActive(false);  // hidden while held
  step(1.0 / 60, {up({640, 360})});
  image->gameObject().setActive(true);
  EXPECT_EQ(clicks, 0);

  button->click();
  EXPECT_EQ(clicks, 1);
}

// The press must not outlive its object. A new button in the same place then receives an ordinary
// tap, which shows that no stale press is left to swallow it.
TEST_F(UiTest, ButtonDestroyedWhileHeldEndsThePress) {
  Canvas* canvas = addCanvas("Canvas");
  Image* image = addImage(&canvas->gameObject(), "Button", {200, 100});
  image->gameObject().addComponent<Button>();
  step(1.0 / 60, {down({640, 360})});
  world().destroy(&image->gameObject());
  step();
  step(1.0 / 60, {up({640, 360})});
  Image* next = addImage(&canvas->gameObject(), "Next", {200, 100});
  auto* button = next->gameObject().addComponent<Button>();
  int clicks = 0;
  button->onClick.addListener([&] { ++clicks; });
  tap({640, 360});
  EXPECT_EQ(clicks, 1);
}

// --- Slider -----------------------------------------------------------------------------------

TEST_F(UiTest, SliderNotifiesOnlyRealChanges) {
  GameObject* o = world().create("Slider");
  auto* slider = o->addComponent<Slider>();
  auto* recorder = o->addComponent<UiTestRecorder>();
  slider->maxValue = 10;
  slider->onValueChanged.calls.push_back(
      PersistentCall{recorder, UiTestRecorder::staticType().operation("Record"), {}, true});

  slider->setValue(4);
  slider->setValue(4);
  slider->setValue(25);   // clamps to 10
  slider->setValue(10);
  slider->setValue(-3);   // clamps to 0
  // Changes the value without a record, which makes 7 the value that the next calls are compared
  // against.
  slider->setValueWithoutNotify(7);
  slider->wholeNumbers = true;
  slider->setValue(7.4f);  // rounds to the 7 it already has
  slider->setValue(7.6f);
  EXPECT_EQ(recorder->values, (std::vector<float>{4, 10, 0, 8}));
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.8f);
}

// The value follows the pointer's x along the track: 540 is 100 of 400 pixels in, or 25 percent.
// The y position may leave the track while the pointer is held, and x beyond the end clamps to the
// maximum.
TEST_F(UiTest, SliderFollowsThePointerAndPlacesItsRects) {
  Canvas* canvas = addCanvas("Canvas");
  GameObject* track = addRect(&canvas->gameObject(), "Slider", {.size = {400, 40}});  // x 440..840
  track->addComponent<Image>();
  auto* slider = track->addComponent<Slider>();
  slider->maxValue = 100;
  // The fill and the handle carry no Image, so they do not take the press away from the track.
  slider->fillRect = addRect(track, "Fill", fullScreen())->getComponent<UiRect>();
  slider->handleRect = addRect(track, "Handle", {.size = {20, 40}})->getComponent<UiRect>();
  int notified = 0;
  slider->onValueChanged.addListener([&] { ++notified; });

  step(1.0 / 60, {down({540, 360})});
  EXPECT_FLOAT_EQ(slider->value(), 25);
  step(1.0 / 60, {move({740, 300})});
  EXPECT_FLOAT_EQ(slider->value(), 75);
  step(1.0 / 60, {move({2000, 300})});
  EXPECT_FLOAT_EQ(slider->value(), 100);
  step(1.0 / 60, {up({2000, 300})});
  step(1.0 / 60, {move({440, 300})});  // released: no longer follows
  EXPECT_FLOAT_EQ(slider->value(), 100);
  // One notification each for 25, 75 and 100; neither the release nor the move after it adds one.
  EXPECT_EQ(notified, 3);

  slider->setValue(30);
  step();
  // At 30 percent the fill ends at 440 + 120 = 560, and the 20-unit handle is centred on that
  // edge, from 550 to 570.
  expectRect(slider->fillRect->screenRect(screen()), {440, 340}, {560, 380});
  expectRect(slider->handleRect->screenRect(screen()), {550, 340}, {570, 380});
}

// --- Pointer into the world -------------------------------------------------------------------

class UiWorldPointerTest : public UiTest {
 protected:
  // Puts the camera ten units back from a box at the origin, so the middle of the screen picks the
  // box and the corner near (5, 5) misses it. The null defaults of the members are applied before
  // this body runs, so they do not overwrite the pointers set here.
  UiWorldPointerTest() {
    GameObject* cameraObject = world().create("Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->addComponent<Camera>();
    box = world().create("Box");
    box->addComponent<BoxCollider>();
    probe = box->addComponent<UiTestPointerProbe>();
  }
  GameObject* box = nullptr;
  UiTestPointerProbe* probe = nullptr;
  const Vec2 centre{640, 360};
};

// The collider that was pressed owns the gesture until release, wherever the pointer goes. Drags
// are counted per held frame and not per move event: two frames with a move and one idle frame
// make three. The frames with the press and the release add none.
TEST_F(UiWorldPointerTest, PressDragAndReleaseReachTheColliderUnderThePointer) {
  step(1.0 / 60, {down(centre)});
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->drags, 0);
  step(1.0 / 60, {move({700, 400})});
  step();
  step(1.0 / 60, {move({5, 5})});  // off the box: the press stays with it
  EXPECT_EQ(probe->drags, 3);
  step(1.0 / 60, {up({5, 5})});
  EXPECT_EQ(probe->ups, 1);
  step();
  EXPECT_EQ(probe->drags, 3);

  step(1.0 / 60, {down({5, 5})});  // nothing under the pointer
  step(1.0 / 60, {move(centre)});
  step(1.0 / 60, {up(centre)});
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 1);
}

TEST_F(UiWorldPointerTest, AnyUiTargetKeepsThePointerFromTheWorld) {
  Canvas* canvas = addCanvas("Canvas");
  addRect(&canvas->gameObject(), "Label", fullScreen())->addComponent<Text>();  // not a target
  tap(centre);
  EXPECT_EQ(probe->downs, 1);

  // Alpha 0 makes the image invisible but leaves it a raycast target, so the second tap stops at
  // the UI and the probe's counts stay at one.
  addRect(&canvas->gameObject(), "Blocker", fullScreen())->addComponent<Image>()->color.a = 0;
  tap(centre);
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->ups, 1);
}

// Neither the release nor the next press may touch the destroyed box. A second box at the origin
// then takes a full tap, which shows the gesture was reset.
TEST_F(UiWorldPointerTest, ObjectDestroyedWhilePressedJustEndsTheGesture) {
  step(1.0 / 60, {down(centre)});
  world().destroy(box);
  step();
  step(1.0 / 60, {up(centre)});
  GameObject* other = world().create("Other");
  other->addComponent<BoxCollider>();
  auto* otherProbe = other->addComponent<UiTestPointerProbe>();
  tap(centre);
  EXPECT_EQ(otherProbe->downs, 1);
  EXPECT_EQ(otherProbe->ups, 1);
}

// --- Scale tween ------------------------------------------------------------------------------

TEST_F(UiTest, ScaleTweenPlaysOnEveryEnableAfterItsDelay) {
  GameObject* panel = world().create("Panel");
  // Inactive while the tween is being set up, so the first enable happens with the settings below
  // in place.
  panel->setActive(false);
  auto* tween = panel->addComponent<UIScaleTween>();
  tween->from = Vec3(0.2f);
  tween->to = Vec3(1);
  tween->duration = 0.5f;
  tween->delay = 0.25f;
  tween->ease = Ease::Linear;
  time().setScale(0);  // realtime: a paused game still shows its popups

  panel->setActive(true);
  EXPECT_EQ(panel->transform().localScale, Vec3(0.2f));
  stepSeconds(0.2);
  EXPECT_EQ(panel->transform().localScale, Vec3(0.2f));
  stepSeconds(0.3);  // 0.25 s into the tween
  // The tolerance is wide because frames do not land exactly on the halfway time; at 1.6 scale
  // units per second, 0.05 is about two frames at 60 per second.
  EXPECT_NEAR(panel->transform().localScale.x, 0.6f, 0.05f);
  stepSeconds(0.5);
  EXPECT_EQ(panel->transform().localScale, Vec3(1));

  panel->setActive(false);
  panel->setActive(true);
  EXPECT_EQ(panel->transform().localScale, Vec3(0.2f));
  stepSeconds(1);
  EXPECT_EQ(panel->transform().localScale, Vec3(1));
}

// --- Scroll snap ------------------------------------------------------------------------------

class ScrollSnapTest : public UiTest {
 protected:
  // The full-screen image on the view is what receives the pointer, since the content and pages
  // are plain objects without graphics. The recorder is bound to the page event to catch changes
  // that should have been silent.
  ScrollSnapTest() {
    Canvas* canvas = addCanvas("Canvas");
    GameObject* view = addRect(&canvas->gameObject(), "View", fullScreen());
    view->addComponent<Image>();
    content = world().create("Content", view);
    for (int i = 0; i < 3; ++i) world().create("Page" + std::to_string(i), content);
    scroll = view->addComponent<ScrollSnap>();
    scroll->content = content;
    recorder = view->addComponent<UiTestRecorder>();
    scroll->onPageChanged.calls.push_back(
        PersistentCall{recorder, UiTestRecorder::staticType().operation("Record"), {}, true});
  }
  // Three separate frames, so the drag is seen as movement between press and release; y is fixed
  // because paging is horizontal.
  void swipe(float fromX, float toX) {
    step(1.0 / 60, {down({fromX, 360})});
    step(1.0 / 60, {move({toX, 360})});
    step(1.0 / 60, {up({toX, 360})});
  }
  float contentX() { return content->transform().localPosition.x; }
  GameObject* content = nullptr;
  ScrollSnap* scroll = nullptr;
  UiTestRecorder* recorder = nullptr;
};

// During the drag the content moves with the pointer; on release the page is chosen at once and
// the content slides there over the next frames. Page n rests at -n * 1280. A 30-pixel swipe
// returns to the same page, and neither that nor a swipe beyond the first page raises an event.
TEST_F(ScrollSnapTest, SwipePastTheThresholdMovesOnePage) {
  EXPECT_EQ(scroll->pageCount(), 3);
  step(1.0 / 60, {down({900, 360})});
  step(1.0 / 60, {move({700, 360})});
  EXPECT_FLOAT_EQ(contentX(), -200);  // follows the finger
  step(1.0 / 60, {up({700, 360})});
  EXPECT_EQ(scroll->currentPage(), 1);
  stepSeconds(0.3);
  EXPECT_FLOAT_EQ(contentX(), -1280);

  swipe(700, 670);  // too short: snaps back
  EXPECT_EQ(scroll->currentPage(), 1);
  stepSeconds(0.3);
  EXPECT_FLOAT_EQ(contentX(), -1280);

  swipe(300, 900);
  EXPECT_EQ(scroll->currentPage(), 0);
  swipe(300, 900);  // already the first page
  EXPECT_EQ(scroll->currentPage(), 0);
  EXPECT_EQ(recorder->values, (std::vector<float>{1, 0}));
}

TEST_F(ScrollSnapTest, PagesAsWideAsTheViewFollowTheScreenAndKeepTheCurrentPageInView) {
  // Zero means the page width is taken from the view instead of a fixed number.
  scroll->pageWidth = 0;
  scroll->NextScreen();
  stepSeconds(0.3);
  EXPECT_FLOAT_EQ(contentX(), -1280);
  // The ratios 720/1280 and 1280/720 cancel out, so the canvas scale stays 1 and units equal
  // pixels. The current page, index 1, must then sit at -720 after one frame, without sliding.
  engine().setScreenSize({720, 1280});  // the view is now 720 units wide
  step();
  EXPECT_FLOAT_EQ(contentX(), -720);
  EXPECT_FLOAT_EQ(content->child(2)->transform().localPosition.x, 1440);
  swipe(600, 300);
  stepSeconds(0.3);
  EXPECT_EQ(scroll->currentPage(), 2);
  EXPECT_FLOAT_EQ(contentX(), -1440);
}

// The third NextScreen has no page to go to, so it neither moves nor notifies, and PreviousScreen
// on page 0 behaves the same way.
TEST_F(ScrollSnapTest, OperationsStopAtTheEnds) {
  scroll->NextScreen();
  scroll->NextScreen();
  scroll->NextScreen();
  EXPECT_EQ(scroll->currentPage(), 2);
  stepSeconds(0.3);
  EXPECT_FLOAT_EQ(contentX(), -2560);
  // Passing false skips the slide, so the position is already right with no frame stepped in
  // between; the page event is still raised.
  scroll->goToPage(0, false);
  EXPECT_FLOAT_EQ(contentX(), 0);
  scroll->PreviousScreen();
  EXPECT_EQ(recorder->values, (std::vector<float>{1, 2, 0}));
}

}  // namespace
}  // namespace fb::test
