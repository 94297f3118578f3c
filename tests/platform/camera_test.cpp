/*
 * Checks which camera is chosen as main, how screen points map to the world and back, what a
 * render frame gathers from the scene, and how particles are emitted. Screen points are in pixels
 * with y growing upwards, and their z is the depth along the camera's forward axis, not the
 * distance to the eye. CameraTest supplies cameras to the later fixtures; the mapping tests share
 * one posed camera, and the particle tests add an effect. Frames are built directly from the
 * scene, mostly without stepping, so they show its state at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"

namespace fb::test {
namespace {

// Compares each component by itself, so a failure names the axis that is off.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public EngineTest {
 protected:
  // Cameras are added in call order, which matters because ties go to the earlier one.
  Camera* addCamera(const std::string& name, int depth = 0, const std::string& tag = "Untagged") {
    GameObject* o = world().create(name);
    o->setTag(tag);
    auto* camera = o->addComponent<Camera>();
    camera->depth = depth;
    return camera;
  }
};

// --- Choosing the main camera -----------------------------------------------------------------

TEST_F(CameraTest, NoCameraMeansNoMain) { EXPECT_EQ(Camera::main(world()), nullptr); }

TEST_F(CameraTest, TaggedCameraWinsOverDepth) {
  addCamera("Deep", 10);
  // Has the lowest depth of the three and still wins: a tag beats depth 10, and among tagged
  // cameras the first one counts, not the deeper AlsoTagged.
  Camera* tagged = addCamera("Tagged", -5, "MainCamera");
  addCamera("AlsoTagged", 0, "MainCamera");
  EXPECT_EQ(Camera::main(world()), tagged);
}

TEST_F(CameraTest, WithoutATagTheHighestDepthWinsAndTiesGoToTheFirst) {
  addCamera("Low", 1);
  Camera* first = addCamera("First", 3);
  addCamera("Second", 3);
  EXPECT_EQ(Camera::main(world()), first);
}

TEST_F(CameraTest, DisabledInactiveAndDestroyedCamerasDoNotCount) {
  Camera* tagged = addCamera("Tagged", 0, "MainCamera");
  Camera* deep = addCamera("Deep", 5);
  Camera* shallow = addCamera("Shallow", 1);
  // Each change takes out the current winner in a different way (component disabled, object
  // inactive, object destroyed), so the next one in line must take over.
  tagged->setEnabled(false);
  EXPECT_EQ(Camera::main(world()), deep);
  deep->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(world()), shallow);
  world().destroy(&shallow->gameObject());
  step();
  EXPECT_EQ(Camera::main(world()), nullptr);
  // Enabling the tagged camera again brings it back into the choice with its tag still counting.
  tagged->setEnabled(true);
  EXPECT_EQ(Camera::main(world()), tagged);
}

// --- Screen and world -------------------------------------------------------------------------

class CameraMappingTest : public CameraTest {
 protected:
  CameraMappingTest() {
    camera = addCamera("Camera", 0, "MainCamera");
    // Placed off the origin and turned about two axes, so that a mistake in the offset or in the
    // order of rotations cannot cancel out.
    camera->transform().localPosition = {1, 2, -8};
    camera->transform().setLocalEulerAngles({20, 35, 0});
  }
  Camera* camera = nullptr;
};

TEST_F(CameraMappingTest, ScreenCentreLiesAlongForward) {
  Vec3 forward = camera->transform().forward();
  // (640, 360) is the middle of the 1280x720 screen, so only the depth is left to move the point,
  // straight along forward.
  expectNear(camera->screenToWorldPoint({640, 360, 5}), camera->transform().position() + forward * 5.0f);
  expectNear(camera->worldToScreenPoint(camera->transform().position() + forward * 7.0f), {640, 360, 7});
}

TEST_F(CameraMappingTest, ScreenToWorldAndBackRoundTrips) {
  const Vec3 points[] = {{0, 0, 1}, {1280, 720, 3}, {100, 650, 12.5f}, {1000, 50, 0.5f}};
  // Runs in landscape and in portrait. On the 720-wide screen x = 1280 lies outside the picture,
  // so the mapping has to hold beyond the edges too.
  for (Vec2 screen : {Vec2(1280, 720), Vec2(720, 1280)}) {
    engine().setScreenSize(screen);
    for (Vec3 p : points) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z << " on " << screen.x << "x" << screen.y);
      expectNear(camera->worldToScreenPoint(camera->screenToWorldPoint(p)), p, 2e-3f);
    }
  }
}

TEST_F(CameraMappingTest, EdgesOfTheScreenMatchTheFieldOfView) {
  // With the camera at the origin and unturned, its axes are the world axes and the expected
  // points can be written down directly.
  camera->transform().localPosition = {0, 0, 0};
  camera->transform().localRotation = identityRotation();
  camera->fieldOfView = 90;  // tan(45°) = 1: at depth 2 the view spans ±2 high, ±2·16/9 wide
  // The field of view sets the height and the aspect ratio widens it: 2 * 1280 / 720 is about
  // 3.56.
  expectNear(camera->screenToWorldPoint({1280, 720, 2}), {2 * 16.0f / 9, 2, 2});
  expectNear(camera->screenToWorldPoint({0, 360, 2}), {-2 * 16.0f / 9, 0, 2});  // +X is to the right
}

TEST_F(CameraMappingTest, ViewAndProjectionAgreeWithWorldToScreen) {
  Vec2 screen = engine().screenSize();
  // Goes through the matrices that the frame hands on for drawing, so picking by pixel and the
  // drawn picture must agree.
  Mat4 viewProjection = camera->projection(screen) * camera->view();
  for (Vec3 p : {Vec3(200, 100, 4), Vec3(900, 600, 20), Vec3(640, 360, 1)}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    Vec4 clip = viewProjection * Vec4(camera->screenToWorldPoint(p), 1);
    // Checked before the divide below, which would fail at w = 0 and mirror the point for a
    // negative w.
    ASSERT_GT(clip.w, 0);  // in front of the camera
    Vec2 ndc = Vec2(clip) / clip.w;
    // Takes the range -1..1 to pixels: 0 becomes 0.5 * 1280 = 640, the middle, and 1 becomes 1280.
    Vec2 pixels = (ndc + 1.0f) * 0.5f * screen;
    EXPECT_NEAR(pixels.x, p.x, 0.05f);
    EXPECT_NEAR(pixels.y, p.y, 0.05f);
    EXPECT_NEAR(clip.w, p.z, 1e-3f);  // GL's w is the depth along the view axis
  }
}

TEST_F(CameraMappingTest, RayThroughAScreenPointPassesThroughItsWorldPoints) {
  Vec3 origin, direction;
  camera->screenPointToRay({300, 500}, origin, direction);
  EXPECT_NEAR(glm::length(direction), 1, 1e-5f);
  // Two depths under the same pixel must lie in the same direction from the origin. Both have to
  // be beyond the near plane, or the normalized difference would point backwards.
  for (float depth : {1.0f, 10.0f}) {
    Vec3 onRay = camera->screenToWorldPoint({300, 500, depth});
    Vec3 toPoint = glm::normalize(onRay - origin);
    expectNear(toPoint, direction, 1e-4f);
  }
  // The ray starts on the near plane, not at the camera's position.
  EXPECT_NEAR(camera->worldToScreenPoint(origin).z, camera->nearClip, 1e-4f);
}

// --- Collecting the frame ---------------------------------------------------------------------

TEST_F(CameraTest, FrameCarriesCameraLightAndActiveRenderers) {
  Camera* camera = addCamera("Camera", 0, "MainCamera");
  camera->transform().localPosition = {0, 1, -5};
  camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};

  GameObject* sun = world().create("Sun");
  sun->transform().setLocalEulerAngles({90, 0, 0});  // forward tips to straight down
  auto* light = sun->addComponent<Light>();
  light->color = {1, 0.5f, 0.5f, 1};
  light->intensity = 2;
  light->ambient = {0.2f, 0.2f, 0.2f, 1};
  world().create("SecondSun")->addComponent<Light>()->intensity = 9;  // only the first one lights

  GameObject* crate = world().create("Crate");
  crate->transform().localPosition = {3, 0, 0};
  auto* renderer = crate->addComponent<MeshRenderer>();
  renderer->mesh = PrimitiveMesh::Cylinder;
  // Only the first material reaches the draw: the checks below find its colour, offset and flags,
  // and the second adds no draw of its own.
  renderer->materials = {Material{{0, 1, 0, 0.5f}, nullptr, {0.25f, 0}, true, true}, Material{}};
  GameObject* lid = world().create("Lid", crate);
  lid->transform().localPosition = {0, 1, 0};
  lid->addComponent<MeshRenderer>();
  // This object and the next cover the two ways to hide a renderer, an inactive object and a
  // disabled component. Of the four renderers, two are left in the frame.
  world().create("Hidden")->addComponent<MeshRenderer>()->gameObject().setActive(false);
  world().create("Off")->addComponent<MeshRenderer>()->setEnabled(false);

  RenderFrame frame = engine().buildRenderFrame();
  EXPECT_TRUE(frame.hasCamera);
  expectNear(frame.cameraPosition, {0, 1, -5});
  EXPECT_EQ(frame.clearColor, camera->backgroundColor);
  // Exact equality is fine here, since both sides come from the same function with the same input.
  EXPECT_EQ(frame.view, camera->view());
  EXPECT_EQ(frame.projection, camera->projection(engine().screenSize()));
  expectNear(frame.lightDirection, {0, -1, 0});
  // The colour is multiplied by the intensity: (1, 0.5, 0.5) * 2 = (2, 1, 1), while alpha stays 1.
  EXPECT_EQ(frame.lightColor, (Color{2, 1, 1, 1}));
  EXPECT_EQ(frame.ambient, light->ambient);

  ASSERT_EQ(frame.meshes.size(), 2u);
  const MeshDraw& body = frame.meshes[0];
  EXPECT_EQ(body.mesh, PrimitiveMesh::Cylinder);
  EXPECT_EQ(body.color, (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(body.textureOffset, Vec2(0.25f, 0));
  EXPECT_TRUE(body.transparent);
  EXPECT_TRUE(body.emissive);
  // Column 3 of a GLM matrix holds the translation.
  expectNear(Vec3(body.model[3]), {3, 0, 0});
  expectNear(Vec3(frame.meshes[1].model[3]), {3, 1, 0});  // world placement of the child
}

TEST_F(CameraTest, FrameWithoutCameraOrLightKeepsDefaults) {
  RenderFrame frame = engine().buildRenderFrame();
  RenderFrame defaults;
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_EQ(frame.lightDirection, defaults.lightDirection);
  EXPECT_TRUE(frame.meshes.empty());
}

// A frame built into the one kept from the last frame must not carry anything of it over.
TEST_F(CameraTest, AKeptFrameBuiltAgainHoldsOnlyWhatTheSceneShowsNow) {
  // One object carries the camera, light and mesh, so deactivating it empties the scene in one go.
  GameObject* shown = world().create("Shown");
  shown->addComponent<Camera>();
  shown->addComponent<Light>()->intensity = 3;
  shown->addComponent<MeshRenderer>();
  RenderFrame kept;
  // This overload fills a frame owned by the caller, so values from the last build are still in it
  // when the next one begins.
  engine().buildRenderFrame(kept);
  ASSERT_TRUE(kept.hasCamera);
  ASSERT_EQ(kept.meshes.size(), 1u);

  shown->setActive(false);
  engine().buildRenderFrame(kept);
  const RenderFrame fresh;
  EXPECT_FALSE(kept.hasCamera);
  EXPECT_TRUE(kept.meshes.empty());
  EXPECT_EQ(kept.lightColor, fresh.lightColor);
  EXPECT_EQ(kept.clearColor, fresh.clearColor);
}

// --- Particles --------------------------------------------------------------------------------

class ParticleTest : public CameraTest {
 protected:
  ParticleEffect* addEffect() {
    GameObject* o = world().create("Sparks");
    // Inactive until every setting is in place, so the effect does not come alive with default
    // values.
    o->setActive(false);
    auto* effect = o->addComponent<ParticleEffect>();
    effect->rate = 60;
    effect->lifetime = 0.5f;
    effect->speed = 2;
    effect->spread = 20;
    effect->color = {1, 1, 0, 1};
    effect->colorEnd = {1, 0, 0, 0};
    o->setActive(true);
    return effect;
  }
};

TEST_F(ParticleTest, EmitsAtItsRateWithinTheConeAndFades) {
  ParticleEffect* effect = addEffect();
  stepSeconds(0.25);
  std::vector<ParticleDraw> particles;
  effect->collect(particles);
  // 60 per second for 0.25 s gives 15, and none has reached its 0.5 s lifetime yet. The margin of
  // one allows for rounding at a frame's edge.
  EXPECT_NEAR(static_cast<float>(particles.size()), 15, 1);
  for (const ParticleDraw& p : particles) {
    float height = p.position.y;
    float sideways = glm::length(Vec2(p.position.x, p.position.z));
    EXPECT_GE(height, 0);
    // Particles leave the origin upwards, at most 20 degrees off the vertical, so at a given
    // height they can be no further out than height * tan(20°).
    EXPECT_LE(sideways, height * std::tan(glm::radians(20.0f)) + 1e-4f);
    EXPECT_LE(p.color.a, 1);
    // Red is 1 in both the start and end colour, so it must not change while alpha fades from 1
    // towards 0.
    EXPECT_EQ(p.color.r, 1);
  }

  stepSeconds(1);  // steady state: a rate's worth of lifetimes
  particles.clear();
  effect->collect(particles);
  // Emission and expiry now balance at 60 * 0.5 = 30 live particles.
  EXPECT_NEAR(static_cast<float>(particles.size()), 30, 2);
  EXPECT_EQ(engine().buildRenderFrame().particles.size(), particles.size());

  effect->gameObject().setActive(false);
  EXPECT_TRUE(engine().buildRenderFrame().particles.empty());
}

TEST_F(ParticleTest, ParticlesLeaveTheGameRandomStreamAlone) {
  step();
  // The first number drawn from the game's stream, kept for comparison with the run that has an
  // effect.
  float withoutEffect = engine().random().range(0.0f, 1.0f);
  // Begins again with a new engine state, so that the stream starts from the same point.
  restart(fixturesDir());
  addEffect();
  // Runs for 30 frames against the single one above, so the match also shows that stepping itself
  // draws nothing from the stream.
  stepSeconds(0.5);
  EXPECT_EQ(engine().random().range(0.0f, 1.0f), withoutEffect);
}

}  // namespace
}  // namespace fb::test
