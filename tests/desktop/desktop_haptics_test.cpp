// The desktop's stand-in for a vibration: a log line and a short glow at the screen's edges.
#include "platform/desktop/desktop_haptics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fb {
namespace {

// Plays haptics on a DesktopHaptics and measures the overlay it appends to an empty RenderFrame.
// overlayOf boils the draws down to a Glow, and the tests compare Glows taken at chosen clock
// times. The clock is an argument, so nothing waits and no window opens. Order matters: the first
// overlay call after play starts the pulse, and later calls are measured from it.
const Vec2 kScreen{1280, 720};

struct Glow {
  std::size_t rects = 0;
  float alpha = 0;  // the strongest rect's
  float width = 0;  // the thickest edge band's
  bool coversCentre = false;
};

Glow overlayOf(DesktopHaptics& haptics, double realtime) {
  RenderFrame frame;
  haptics.appendOverlay(frame, kScreen, realtime);
  Glow glow;
  glow.rects = frame.ui.size();
  for (const UiDraw& d : frame.ui) {
    EXPECT_EQ(d.kind, UiDraw::Kind::Image);
    EXPECT_FALSE(d.sprite);
    glow.alpha = std::max(glow.alpha, d.color.a);
    Vec2 size = d.rect.max - d.rect.min;
    // A band's thickness is its shorter side: one of 1280 by 40 counts as 40.
    glow.width = std::max(glow.width, std::min(size.x, size.y));
    Vec2 centre = kScreen * 0.5f;
    if (glm::all(glm::lessThanEqual(d.rect.min, centre)) && glm::all(glm::greaterThanEqual(d.rect.max, centre)))
      glow.coversCentre = true;
  }
  return glow;
}

class DesktopHapticsTest : public ::testing::Test {
 protected:
  // The callback writes to log_, which is built after haptics_, so it may run only once the
  // fixture is complete.
  DesktopHaptics haptics_{[this](const std::string& line) { log_.push_back(line); }};
  std::vector<std::string> log_;
};

TEST_F(DesktopHapticsTest, NothingGlowsBeforeAHaptic) { EXPECT_EQ(overlayOf(haptics_, 3.0).rects, 0u); }

TEST_F(DesktopHapticsTest, APulseGlowsAtTheEdgesFadesAndEndsAfterAQuarterSecond) {
  haptics_.play(HapticKind::MediumImpact, {});
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], ::testing::HasSubstr("MediumImpact"));

  Glow start = overlayOf(haptics_, 10.0);  // the pulse starts on the first frame after it
  // Ages 0.2 and 0.26 lie on either side of the quarter second, clear of rounding at 0.25 itself.
  Glow later = overlayOf(haptics_, 10.2);
  Glow over = overlayOf(haptics_, 10.26);
  EXPECT_GT(start.rects, 0u);
  EXPECT_FALSE(start.coversCentre);
  EXPECT_GT(start.alpha, later.alpha);
  EXPECT_GT(later.alpha, 0);
  EXPECT_EQ(over.rects, 0u);
}

TEST_F(DesktopHapticsTest, HeavyKindsGlowStrongerAndWiderThanLightOnes) {
  auto glowOf = [](HapticKind kind) {
    DesktopHaptics haptics([](const std::string&) {});
    haptics.play(kind, {});
    // This call only starts the pulse at 0; the next one samples every kind at the same age, 0.05.
    overlayOf(haptics, 0);
    return overlayOf(haptics, 0.05);
  };
  for (HapticKind heavy : {HapticKind::HeavyImpact, HapticKind::RigidImpact, HapticKind::Failure}) {
    for (HapticKind light : {HapticKind::LightImpact, HapticKind::SoftImpact}) {
      SCOPED_TRACE(std::string(hapticName(heavy)) + " against " + std::string(hapticName(light)));
      Glow strong = glowOf(heavy), weak = glowOf(light);
      EXPECT_GT(strong.alpha, weak.alpha);
      EXPECT_GT(strong.width, weak.width);
    }
  }
}

TEST_F(DesktopHapticsTest, ANewHapticRestartsThePulse) {
  haptics_.play(HapticKind::LightImpact, {});
  overlayOf(haptics_, 1.0);
  haptics_.play(HapticKind::HeavyImpact, {});
  EXPECT_GT(overlayOf(haptics_, 1.3).rects, 0u) << "restarted at 1.3, not ended at 1.25";
}

}  // namespace
}  // namespace fb
