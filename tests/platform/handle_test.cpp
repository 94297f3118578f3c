/*
 * Checks that Ref handles and object ids stay bound to the world they came from and read empty
 * once their object or its whole engine is gone. A second engine, built beside the fixture's own,
 * gives two live worlds to compare, and restart() replaces the fixture's engine while a handle
 * into it is kept. Conversions between Ref types and the message on a bad dereference are checked
 * too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/render.hpp"
#include "platform/world.hpp"
#include "support/engine_fixture.hpp"

namespace fb::test {
namespace {

static_assert(std::is_convertible_v<Ref<Camera>, Ref<Component>>, "upcasts are implicit");
static_assert(!std::is_convertible_v<Ref<Component>, Ref<Camera>>, "downcasts must be written out");

class HandleTest : public EngineTest {
 protected:
  // Supplies the audio and ads backends and leaves the rest as EngineBackends sets them. The
  // caller owns the engine, and its world ends with it.
  static std::unique_ptr<Engine> secondEngine() {
    EngineBackends backends;
    backends.audio = std::make_unique<SilentAudioDevice>();
    backends.ads = std::make_unique<ScriptedAdsSdk>();
    return std::make_unique<Engine>(EngineConfig{}, std::move(backends));
  }

  Camera* addCamera(World& in, const std::string& tag) {
    GameObject* o = in.create("Camera");
    o->setTag(tag);
    return o->addComponent<Camera>();
  }
};

// Guards a slot table shared by every world: the same slot would name objects of both.
TEST_F(HandleTest, TwoWorldsKeepTheirObjectsApart) {
  auto other = secondEngine();
  GameObject* mine = world().create("Mine");
  GameObject* theirs = other->world().create("Theirs");
  Ref<GameObject> refMine = mine, refTheirs = theirs;

  // This only asks that the other world's object does not come back: null or an object of this
  // world in the same slot would both pass.
  EXPECT_NE(world().objects().resolve(theirs->objectId()), theirs);
  EXPECT_NE(other->world().objects().resolve(mine->objectId()), mine);
  EXPECT_EQ(refMine.get(), mine);
  EXPECT_EQ(refTheirs.get(), theirs);

  other.reset();
  EXPECT_FALSE(refTheirs);
  EXPECT_EQ(refMine.get(), mine);
}

TEST_F(HandleTest, EachWorldHasItsOwnMainCamera) {
  auto other = secondEngine();
  Camera* mine = addCamera(world(), "MainCamera");
  EXPECT_EQ(Camera::main(other->world()), nullptr);
  // Even without the MainCamera tag this one is the main camera here, since its world has no
  // tagged one.
  Camera* theirs = addCamera(other->world(), "Untagged");
  EXPECT_EQ(Camera::main(world()), mine);
  EXPECT_EQ(Camera::main(other->world()), theirs);
}

// Guards a world's table being freed under a Ref that outlives it (a static singleton instance).
TEST_F(HandleTest, ARefKeptPastItsEngineReadsEmptyInTheNextOne) {
  Ref<GameObject> kept = world().create("Old");
  restart(fixturesDir());
  // New objects may take the slot the old id names, and the kept Ref must not read one of them as
  // its own.
  for (int i = 0; i < 4; ++i) world().create("New");
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(HandleTest, DowncastsReadEmptyForAnotherType) {
  Camera* camera = addCamera(world(), "Untagged");
  Ref<Component> any = camera;
  EXPECT_EQ(Ref<Camera>(any).get(), camera);
  EXPECT_FALSE(Ref<MeshRenderer>(any));
  world().destroy(&camera->gameObject());
  step();
  EXPECT_FALSE(Ref<Camera>(any));
}

TEST_F(HandleTest, DereferencingAnEmptyOrDeadRefStopsWithAHint) {
  Ref<GameObject> empty;
  Ref<GameObject> dead = world().create("Gone");
  world().destroy(dead.get());
  step();
  EXPECT_EQ(dead.get(), nullptr) << "get() stays the test";
  // EXPECT_DEATH runs the statement in a child process, so the test goes on afterwards. The
  // message is a regular expression, hence the escaped star.
  EXPECT_DEATH((void)empty->name(), "Ref<fb::GameObject> used with '->' or '\\*' while empty.*Test it first");
  EXPECT_DEATH((void)(*dead).name(), "Ref<fb::GameObject> used with '->' or '\\*' after its object was destroyed");
}

}  // namespace
}  // namespace fb::test
