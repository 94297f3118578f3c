// The character controller against floors, walls, furniture and what it must pass through, its
// turn towards the way it walks, and the third-person camera that follows it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/character_controller.hpp"
#include "platform/physics.hpp"
#include "platform/third_person_camera.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

// atan2 of the cross and dot products stays exact near zero, where acos of a float does not.
float degreesBetween(Vec3 a, Vec3 b) {
  // Both vectors need a length above zero: normalizing a zero vector gives NaN, which fails the
  // checks this result goes into.
  a = glm::normalize(a);
  b = glm::normalize(b);
  return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

enum class Body { None, Loose, Kinematic };

// An obstacle as plain data, so a row can list it before there is a world to build it in. The size
// is the full extent: a size of 1 reaches 0.5 to either side of the center.
struct Block {
  Vec3 center;
  Vec3 size;
  float yaw = 0;
  bool trigger = false;
  Body body = Body::None;
};

// One walk from the origin at a constant desired velocity. Frames times frameSeconds is the
// walking time, so 60 frames of 1/60 at a speed of 2 cover 2 units when nothing is in the way.
struct WalkCase {
  const char* name;
  std::vector<Block> blocks;
  Vec3 velocity;
  int frames;
  double frameSeconds;
  Vec3 expected;
  // Measured from the way actually covered, not from the desired velocity: the long frame covers
  // 1.6 units in 0.5 seconds, which is 3.2.
  float expectedSpeed;  // in the last frame
};

// A wall across the way at z = 2, 0.2 thick: its face at 1.9 stops a 0.3 radius at 1.6.
const Block kWall{{0, 1, 2}, {10, 2, 0.2f}};

std::vector<WalkCase> walkCases() {
  // Turned by 90 degrees, the 0.2 thickness lies along x, so the near face is at x = 1.9 and the
  // walker stops at 1.6.
  Block turnedWall{{2, 1, 0}, {10, 2, 0.2f}, 90};
  Block sideWall{{2, 1, 0}, {0.2f, 2, 10}};
  Block step{{0, 0.1f, 1}, {2, 0.2f, 0.5f}};
  // The underside is at y = 2, above the walker's head, while the box covers the whole way from z
  // = 0 to 2.
  Block overhead{{0, 2.5f, 1}, {2, 1, 2}};
  Block cabinet{{0, 0.5f, 1.5f}, {1, 1, 1}};
  // The three walls from here on are copies of kWall with one property changed, so a result that
  // differs from the head-on row comes from that property alone.
  Block triggerWall = kWall;
  triggerWall.trigger = true;
  Block looseWall = kWall;
  looseWall.body = Body::Loose;
  Block kinematicWall = kWall;
  kinematicWall.body = Body::Kinematic;
  return {
      {"OpenFloor", {}, {0, 0, 2}, 60, 1.0 / 60, {0, 0, 2}, 2},
      {"HeadOnIntoAWall", {kWall}, {0, 0, 3}, 60, 1.0 / 60, {0, 0, 1.6f}, 0},
      {"DiagonalSlidesAlongTheWall", {kWall}, {2, 0, 2}, 60, 1.0 / 60, {2, 0, 1.6f}, 2},
      {"AWallTurnedAQuarter", {turnedWall}, {3, 0, 0}, 60, 1.0 / 60, {1.6f, 0, 0}, 0},
      {"IntoACorner", {kWall, sideWall}, {2, 0, 2}, 60, 1.0 / 60, {1.6f, 0, 1.6f}, 0},
      {"FurnitureStopsIt", {cabinet}, {0, 0, 2}, 60, 1.0 / 60, {0, 0, 0.7f}, 0},
      {"ALowStepIsWalkedOver", {step}, {0, 0, 2}, 60, 1.0 / 60, {0, 0, 2}, 2},
      {"ABoxAboveTheHeadIsWalkedUnder", {overhead}, {0, 0, 2}, 60, 1.0 / 60, {0, 0, 2}, 2},
      {"ATriggerDoesNotStopIt", {triggerWall}, {0, 0, 3}, 60, 1.0 / 60, {0, 0, 3}, 3},
      {"ALooseBodyDoesNotStopIt", {looseWall}, {0, 0, 3}, 60, 1.0 / 60, {0, 0, 3}, 3},
      {"AKinematicBodyStopsIt", {kinematicWall}, {0, 0, 3}, 60, 1.0 / 60, {0, 0, 1.6f}, 0},
      // One long frame moves 5 units; a single step would land beyond the thin wall.
      {"ALongFrameDoesNotPassThroughAThinWall", {kWall}, {0, 0, 10}, 1, 0.5, {0, 0, 1.6f}, 3.2f},
  };
}

class CharacterControllerTest : public test::EngineTest, public ::testing::WithParamInterface<WalkCase> {
 protected:
  void block(const Block& b) {
    GameObject* o = world().create("Block");
    o->transform().setPosition(b.center);
    o->transform().setEulerAngles({0, b.yaw, 0});
    auto* box = o->addComponent<BoxCollider>();
    box->size = b.size;
    box->isTrigger = b.trigger;
    if (b.body != Body::None) o->addComponent<Rigidbody>()->isKinematic = b.body == Body::Kinematic;
  }
  // Builds a floor whose top is at y = 0 (center at -0.5, height 1) and a walker at the origin.
  // Call it once per test, since a second call would add another floor.
  CharacterController& character() {
    GameObject* floor = world().create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {30, 1, 30};
    GameObject* o = world().create("Character");
    o->addComponent<SphereCollider>()->isTrigger = true;  // its own trigger is no obstacle
    return *o->addComponent<CharacterController>();
  }
};

TEST_P(CharacterControllerTest, WalksToWhereTheObstaclesLetIt) {
  const WalkCase& c = GetParam();
  for (const Block& b : c.blocks) block(b);
  CharacterController& walker = character();
  walker.setDesiredVelocity(c.velocity);
  for (int frame = 0; frame < c.frames; ++frame) step(c.frameSeconds);
  Vec3 at = walker.transform().position();
  EXPECT_NEAR(at.x, c.expected.x, 1e-3);
  EXPECT_NEAR(at.y, 0, 1e-6) << "the feet stay on the floor";
  EXPECT_NEAR(at.z, c.expected.z, 1e-3);
  EXPECT_NEAR(walker.speed(), c.expectedSpeed, 1e-2);
}

// GoogleTest builds the test names from these strings, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterControllerTest, ::testing::ValuesIn(walkCases()),
                         [](const auto& row) { return std::string(row.param.name); });

class CharacterTurnTest : public test::EngineTest {};

TEST_F(CharacterTurnTest, TurnsTowardsItsWayAtItsTurnSpeedAndStandsStillWhenFrozen) {
  GameObject* o = world().create("Character");
  auto& walker = *o->addComponent<CharacterController>();
  walker.turnSpeed = 540;  // 9 degrees a frame at 60 frames a second
  // The walker starts out facing +z, so this asks for a quarter turn: 90 degrees at 9 a frame take
  // ten frames, one here and nine in the loop below.
  walker.setDesiredVelocity({1, 0, 0});
  step();
  EXPECT_NEAR(degreesBetween(o->transform().forward(), {0, 0, 1}), 9, 1e-2) << "turns smoothly, not at once";
  for (int frame = 0; frame < 9; ++frame) step();
  EXPECT_NEAR(degreesBetween(o->transform().forward(), {1, 0, 0}), 0, 1e-2);

  walker.setDesiredVelocity({0, 0, -1});
  // With a time scale of 0 the frame passes no game time. The new way is 90 degrees off, so a turn
  // or a step made regardless would show.
  time().setScale(0);
  const Vec3 before = o->transform().position();
  step();
  EXPECT_EQ(o->transform().position(), before);
  EXPECT_NEAR(degreesBetween(o->transform().forward(), {1, 0, 0}), 0, 1e-2);
  EXPECT_EQ(walker.speed(), 0);
}

class ThirdPersonCameraTest : public test::EngineTest {
 protected:
  // The target is set before the first step, because that frame puts the camera straight at its
  // resting position; small moves after it are eased.
  void SetUp() override {
    target = world().create("Target");
    camera = world().create("Camera")->addComponent<ThirdPersonCamera>();
    camera->target = target;
    step();
  }
  Vec3 cameraAt() { return camera->transform().position(); }
  float lookError() {
    Vec3 look = target->transform().position() + Vec3(0, camera->lookHeight, 0) - cameraAt();
    return degreesBetween(camera->transform().forward(), look);
  }
  GameObject* target = nullptr;
  ThirdPersonCamera* camera = nullptr;
};

TEST_F(ThirdPersonCameraTest, StartsBehindAndAboveThenCatchesUpSmoothlyAndJumpsAfterATeleport) {
  EXPECT_NEAR(glm::length(cameraAt() - camera->offset), 0, 1e-5) << "placed on its first frame";
  EXPECT_LT(lookError(), 1e-2);

  target->transform().setPosition({2, 0, 0});
  step();
  // The share closed depends on the time passed. With a sharpness of 6, say, a frame closes 1 -
  // exp(-0.1), about 0.095, and x goes from 0 to 0.19. The check relies on offset.x being 0.
  const float share = 1 - std::exp(-camera->followSharpness / 60.0f);
  EXPECT_NEAR(cameraAt().x, 2 * share, 1e-4) << "closes a share of the gap each frame";
  EXPECT_LT(lookError(), 1e-2) << "always looks at the target";
  stepSeconds(2);
  EXPECT_NEAR(glm::length(cameraAt() - camera->restingPosition()), 0, 1e-3);

  // The target moves 38 units at once. The tight tolerance after a single frame tells a jump from
  // easing, which would leave part of the gap.
  target->transform().setPosition({40, 0, 0});
  step();
  EXPECT_NEAR(glm::length(cameraAt() - camera->restingPosition()), 0, 1e-5);
}

}  // namespace
}  // namespace fb
