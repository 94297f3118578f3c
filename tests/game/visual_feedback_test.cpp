// The visual feedback components: the rotator's per-frame turn, the glow's pulse, the delayed
// material swap, the scrolling texture, the coin a vehicle collects and the flying coin icon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interactions/coin_animation.hpp"
#include "interactions/coins_controller.hpp"
#include "interactions/glow_material.hpp"
#include "interactions/object_rotator.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/time_scale.hpp"
#include "platform/render.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

// One fixture scene holds an object for each effect, and a test works on its own object by name.
// Effects that run on real time are tested with the time scale frozen, so they would stand still
// if they read scaled time; the scrolling texture is tested the other way round, and the rotator
// depends on neither. Delays are checked one frame before they are due and again on the frame
// itself. Tests that change the time scale set it back to normal when they finish.
class FeedbackTest : public fb::test::EngineTest {
 protected:
  void SetUp() override {
    loadFixtureScene("SCR_Feedback");
    step();
  }
  fb::MeshRenderer& renderer(const std::string& path) { return *object(path)->getComponent<fb::MeshRenderer>(); }
};

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// The margin absorbs rounding from multiplying frame after frame.
bool sameRotation(fb::Quat a, fb::Quat b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

struct RotatorCase {
  float speed;
  fb::Vec3 direction;
  TimeScale scale;
  double frameSeconds;
  int frames;
};

// The step is degrees per frame about the object's own axes, whatever the frame's length or
// the time scale.
TEST_F(FeedbackTest, RotatorTurnsSpeedTimesDirectionDegreesAFrameAboutItsOwnAxes) {
  // The first three rows expect the same turn, 3 frames of 10 degrees, with a doubled frame length
  // in the second and a frozen scale in the third. The last row turns about two axes at once: 4
  // times {1, 0, 2} is 4 degrees about x and 8 about z in a frame.
  const RotatorCase rows[] = {
      {10, {0, 1, 0}, TimeScale::Normal, 1.0 / 60, 3},
      {10, {0, 1, 0}, TimeScale::Normal, 1.0 / 30, 3},
      {10, {0, 1, 0}, TimeScale::Frozen, 1.0 / 60, 3},
      {0, {0, 1, 0}, TimeScale::Normal, 1.0 / 60, 5},
      {4, {1, 0, 2}, TimeScale::Normal, 1.0 / 60, 2},
  };
  fb::GameObject& spinner = *object("Spinner");
  auto& rotator = *spinner.getComponent<ObjectRotator>();
  for (const RotatorCase& row : rows) {
    SCOPED_TRACE(row.speed);
    // The tilt makes the object's own y axis differ from the world's, so turning about world axes
    // would give another result. It also wipes out what earlier frames and rows have turned.
    spinner.transform().setLocalEulerAngles({90, 0, 0});
    rotator.speed = row.speed;
    rotator.direction = row.direction;
    setTimeScale(time(), row.scale);
    rotator.setEnabled(true);
    fb::Quat expected = spinner.transform().localRotation;
    for (int i = 0; i < row.frames; ++i) {
      step(row.frameSeconds);
      // Multiplying on the right applies the step about the object's own axes; with the factors
      // swapped it would be about the parent's.
      expected = expected * fb::quatFromEulerDegrees(row.speed * row.direction);
    }
    rotator.setEnabled(false);
    EXPECT_TRUE(sameRotation(spinner.transform().localRotation, expected));
  }
  setTimeScale(time(), TimeScale::Normal);
}

TEST_F(FeedbackTest, GlowAddsAMaterialThatPulsesUntilRemoved) {
  auto& glow = *object("Model")->getComponent<GlowMaterial>();
  fb::MeshRenderer& mesh = renderer("Model");
  glow.AddGlow();
  ASSERT_EQ(mesh.materials.size(), 4u);
  EXPECT_TRUE(mesh.materials.back().emissive);
  // Looks up the last material on each call instead of keeping a reference, as the list changes.
  // After the glow is removed it would read another material, so the later checks use `glowMat`.
  auto alpha = [&] { return mesh.materials.back().color.a; };

  // The samples fall 0.3 s apart, at about 0.283, 0.583, 0.883, 1.183 and 1.483 s after the add.
  // The first is still before the pulse; the others alternate between 0.9 and 0.4.
  stepSeconds(0.3 - 1.0 / 60);
  EXPECT_FLOAT_EQ(alpha(), 0.5f) << "the pulse starts 0.3 s after the add";
  const float expected[] = {0.9f, 0.4f, 0.9f, 0.4f};
  for (float a : expected) {
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(alpha(), a);
    EXPECT_FLOAT_EQ(glow.glowMat.color.a, a) << "the glow material itself pulses";
  }

  glow.RemoveGlow();
  EXPECT_EQ(mesh.materials.size(), 3u);
  // The list being one shorter does not tell which entry went. Blue at the end shows that a
  // material of the model's own is last again.
  EXPECT_EQ(mesh.materials.back().color, (fb::Color{0, 0, 1, 1}));
  const float stoppedAt = glow.glowMat.color.a;
  // One second covers more than three of the 0.3 s half-pulses, so a pulse still running would
  // have moved the alpha.
  stepSeconds(1);
  EXPECT_FLOAT_EQ(glow.glowMat.color.a, stoppedAt) << "removing the glow stops its pulse";
  EXPECT_EQ(traceCount(trace(), "glow", R"("materials":3,"object":"Model","on":false)"), 1) << trace();
}

TEST_F(FeedbackTest, MaterialSwapsHalfASecondOfRealTimeAfterEveryActivation) {
  fb::GameObject& swapper = *object("Swapper");
  const fb::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
  setTimeScale(time(), TimeScale::Frozen);
  for (int activation = 0; activation < 2; ++activation) {
    // White is put back by hand because the previous round left the material black. The second
    // round then shows that the wait starts afresh with an activation and is not used up by the
    // first.
    renderer("Swapper").material().color = white;
    swapper.setActive(true);
    stepSeconds(0.5 - 1.0 / 60);
    EXPECT_EQ(renderer("Swapper").material().color, white);
    step();
    EXPECT_EQ(renderer("Swapper").material().color, black);
    swapper.setActive(false);
  }
  setTimeScale(time(), TimeScale::Normal);
}

TEST_F(FeedbackTest, TextureOffsetFollowsScaledGameTime) {
  const double start = time().time();
  // Frames have already run in the setup, so this steps just the rest of the way to 10 s on the
  // game clock. The offset follows that clock, at 0.5 a second: 5 at 10 s. The 2 s spent frozen
  // would make it 6 if real time were used.
  stepSeconds(10 - start);
  EXPECT_NEAR(renderer("Belt").material().textureOffset.x, 5, 1e-3);
  EXPECT_EQ(renderer("Belt").material().textureOffset.y, 0);
  setTimeScale(time(), TimeScale::Frozen);
  stepSeconds(2);
  EXPECT_NEAR(renderer("Belt").material().textureOffset.x, 5, 1e-3) << "scaled time stands still";
  setTimeScale(time(), TimeScale::Normal);
}

TEST_F(FeedbackTest, ACoinTouchedByAVehicleRisesForFourSecondsThenCounts) {
  fb::GameObject& coin = *object("Coin");
  object("Cart")->transform().setPosition({0, 0, 0});
  step();
  step();
  EXPECT_FALSE(coin.getComponent<CoinsController>()->flying()) << "only a vehicle collects a coin";
  // The cart is moved away before the car arrives, so the pickup can be put down to the car alone.
  object("Cart")->transform().setPosition({-10, 0, 0});

  const std::size_t before = trace().size();
  object("Car")->transform().setPosition({0, 0, 0});
  step();
  EXPECT_EQ(traceCount(trace().substr(before), "sound", "AH_tick_a"), 1) << "the Fail sound plays";
  // The touch happened in the step above, which starts the rise. One frame short of 4 s the coin
  // is still active and below 400; the next frame brings the height, the deactivation and the 10
  // coins together.
  stepSeconds(4 - 1.0 / 60);
  EXPECT_TRUE(coin.activeSelf());
  EXPECT_LT(coin.transform().position().y, 400);
  step();
  EXPECT_FLOAT_EQ(coin.transform().position().y, 400);
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(GameManager::Instance->collectedCoin, 10);
}

TEST_F(FeedbackTest, ACoinIconFliesToItsTargetOnRealTimeThenShowsItWithAHaptic) {
  setTimeScale(time(), TimeScale::Frozen);
  object("CoinIcon")->setActive(true);
  stepSeconds(0.6 - 1.0 / 60);
  EXPECT_FALSE(object("Wallet")->activeSelf());
  EXPECT_TRUE(object("CoinIcon")->activeSelf());
  step();
  // Compared exactly, not within a margin: on arrival the icon stands on the target itself. The
  // wallet appears and the icon goes in that same frame.
  EXPECT_EQ(object("CoinIcon")->transform().position(), (fb::Vec3{300, 200, 0}));
  EXPECT_TRUE(object("Wallet")->activeSelf());
  EXPECT_FALSE(object("CoinIcon")->activeSelf());
  EXPECT_EQ(traceCount(trace(), "haptic", "MediumImpact"), 1);
  setTimeScale(time(), TimeScale::Normal);
}

}  // namespace
}  // namespace game
