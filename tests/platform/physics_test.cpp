/*
 * Builds small scenes of box and sphere colliders, changes them, steps the engine and compares the
 * trigger reports with an exact list. A recorder on the objects writes into one static log that
 * outlives a test. Reading the log through takeLog() also empties it, so an expectation covers
 * what happened since the last read, and a forgotten read leaks lines into the next one. Overlap
 * and ray tests skip the log and query the colliders or the physics directly. The last test drives
 * a random scene beside its own model of the contacts, which must be updated before the step while
 * queued objects still exist.
 */
#include "platform/physics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

// Writes every contact report into one shared list, so tests see the order across objects.
class ContactRecorder : public Component {
  FB_COMPONENT(ContactRecorder)
 public:
  static void describe(TypeBuilder<ContactRecorder>&) {}
  // The list is a function-local static, so it is shared by all recorders and survives from one
  // test to the next.
  static std::vector<std::string>& log() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Optional: when empty, the recorder just logs. Tests set it to change the scene in the middle
  // of a round of reports.
  std::function<void(GameObject& other)> onBegin;
  void onTriggerBegin(GameObject& other) override {
    // Logged before the handler runs, so whatever the handler causes appears after the begin that
    // triggered it.
    log().push_back(gameObject().name() + " begin " + other.name());
    if (onBegin) onBegin(other);
  }
  void onTriggerEnd(GameObject& other) override { log().push_back(gameObject().name() + " end " + other.name()); }
};
FB_REGISTER_COMPONENT(ContactRecorder)

namespace {

using test::EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Objects made by the helpers register their colliders in call order, and the expected lists
// depend on that order.
class PhysicsTest : public EngineTest {
 protected:
  // Lines left over from an earlier test would otherwise show up in this one's first read.
  PhysicsTest() { ContactRecorder::log().clear(); }

  // The default size of 1 gives half extents of 0.5, so two default boxes level with each other
  // touch while their centres are less than 1 apart. Trigger flag and size are set after the
  // collider is added, so they must count when changed on a live collider.
  GameObject* box(const std::string& name, Vec3 position, bool trigger = false, Vec3 size = Vec3(1)) {
    GameObject* o = world().create(name);
    o->transform().localPosition = position;
    auto* collider = o->addComponent<BoxCollider>();
    collider->isTrigger = trigger;
    collider->size = size;
    o->addComponent<ContactRecorder>();
    return o;
  }
  GameObject* sphere(const std::string& name, Vec3 position, float radius, bool trigger = false) {
    GameObject* o = world().create(name);
    o->transform().localPosition = position;
    auto* collider = o->addComponent<SphereCollider>();
    collider->isTrigger = trigger;
    collider->radius = radius;
    o->addComponent<ContactRecorder>();
    return o;
  }
  // Hands over the lines and leaves an empty log in one go.
  std::vector<std::string> takeLog() { return std::exchange(ContactRecorder::log(), {}); }
};

// Covers both directions of movement: first the solid box comes to the trigger, then the trigger
// leaves the solid box.
TEST_F(PhysicsTest, ContactBeginsAndEndsAsObjectsMove) {
  GameObject* zone = box("Zone", Vec3(0), true);
  GameObject* part = box("Part", Vec3(5, 0, 0));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());

  // Centres 0.8 apart against a reach of 0.5 + 0.5, so the boxes overlap by 0.2. Zone speaks first
  // because it registered first, although Part is the one that moved.
  part->transform().localPosition = Vec3(0.8f, 0, 0);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone begin Part", "Part begin Zone"));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());  // still touching: nothing new

  zone->transform().localPosition = Vec3(-3, 0, 0);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone end Part", "Part end Zone"));
}

// The boxes overlap by half a unit, but a pair needs at least one trigger to be reported.
TEST_F(PhysicsTest, TwoSolidCollidersNeverReport) {
  box("A", Vec3(0));
  box("B", Vec3(0.5f, 0, 0));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());
}

// First and Second overlap too, yet both are solid and stay silent. The two remaining pairs come
// in the order of their earlier member, and within a pair the earlier one speaks first, even
// though the trigger is the later one.
TEST_F(PhysicsTest, ReportsFollowRegistrationOrder) {
  box("First", Vec3(0.2f, 0, 0));
  box("Second", Vec3(-0.2f, 0, 0));
  box("Zone", Vec3(0), true);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("First begin Zone", "Zone begin First", "Second begin Zone", "Zone begin Second"));
}

// Both ways of leaving keep the object and its position, so the contact must end without any
// movement.
TEST_F(PhysicsTest, LeavingEndsTheContactAndComingBackBeginsItAgain) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> leave, comeBack;
  } cases[] = {
      {"collider disabled", [](GameObject& o) { o.getComponent<Collider>()->setEnabled(false); },
       [](GameObject& o) { o.getComponent<Collider>()->setEnabled(true); }},
      {"object deactivated", [](GameObject& o) { o.setActive(false); }, [](GameObject& o) { o.setActive(true); }},
  };
  for (const Case& c : cases) {
    GameObject* zone = box(std::string("Zone"), Vec3(0), true);
    GameObject* part = box("Part", Vec3(0.5f, 0, 0));
    step();
    takeLog();
    // The log is read after the step, so this test accepts an end reported at once as well as one
    // reported during the step.
    c.leave(*part);
    step();
    EXPECT_THAT(takeLog(), ElementsAre("Zone end Part", "Part end Zone")) << c.name;
    step();
    EXPECT_THAT(takeLog(), IsEmpty()) << c.name;
    // Coming back registers Part anew, still behind Zone, so Zone keeps speaking first.
    c.comeBack(*part);
    step();
    EXPECT_THAT(takeLog(), ElementsAre("Zone begin Part", "Part begin Zone")) << c.name;
    // Both objects go and the log is emptied, so the next case starts with no collider of this one
    // at the origin.
    world().destroy(zone);
    world().destroy(part);
    step();
    takeLog();
  }
}

// Destruction takes effect within the step. Zone gets its end once, and the second step must not
// repeat it.
TEST_F(PhysicsTest, DestroyedSideIsNotToldButTheOtherSideIs) {
  box("Zone", Vec3(0), true);
  GameObject* part = box("Part", Vec3(0.5f, 0, 0));
  step();
  takeLog();
  world().destroy(part);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone end Part"));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());
}

// Part is destroyed through its holder, never directly, and must be treated the same way: untold
// itself, while Zone hears the end. The holder stands at the origin, so parenting does not shift
// Part.
TEST_F(PhysicsTest, DestroyingAParentEndsTheContactsOfItsChildren) {
  box("Zone", Vec3(0), true);
  GameObject* holder = world().create("Holder");
  GameObject* part = box("Part", Vec3(0.5f, 0, 0));
  part->setParent(holder);
  step();
  takeLog();
  world().destroy(holder);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone end Part"));
}

// Part is made first so that its handler runs before Zone is told. Deactivating Part ends the
// contact in the middle of the report: Part hears its own end, and Zone, which never heard a
// begin, must hear neither begin nor end.
TEST_F(PhysicsTest, HandlerDeactivatingItsObjectLeavesTheOtherSideUntold) {
  GameObject* part = box("Part", Vec3(0.5f, 0, 0));
  box("Zone", Vec3(0), true);
  part->getComponent<ContactRecorder>()->onBegin = [part](GameObject&) { part->setActive(false); };
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Part begin Zone", "Part end Zone"));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());
}

// Here the handler belongs to the side told first and destroys the one still waiting for its
// begin. Destruction is deferred, so the reference passed to that later report stays valid.
TEST_F(PhysicsTest, HandlerDestroyingTheOtherObjectIsSafe) {
  GameObject* zone = box("Zone", Vec3(0), true);
  box("Part", Vec3(0.5f, 0, 0));
  zone->getComponent<ContactRecorder>()->onBegin = [this](GameObject& other) { world().destroy(&other); };
  step();
  // Part still reports its begin, then goes at the end of the frame and Zone hears of it.
  EXPECT_THAT(takeLog(), ElementsAre("Zone begin Part", "Part begin Zone", "Zone end Part"));
  step();
  EXPECT_THAT(takeLog(), IsEmpty());
}

// Worked numbers: turned by 45 degrees, the bar's end lies 2 x 0.707 = 1.41 back from 1.2 on both
// axes, at about -0.21, inside the box. Scaled by 1.3 its half length is 2.6, so from x = 3 it
// reaches 0.4, past the face at 0.5; unscaled it stops at 1. The sphere at (0.9, 0.9) is 0.57 from
// the corner: too far for radius 0.5, near enough for 0.5 x 1.5 = 0.75.
TEST_F(PhysicsTest, ShapesOverlapInWorldSpace) {
  struct Case {
    const char* name;
    Vec3 position, euler, scale;
    bool sphere;
    bool expected;
  } cases[] = {
      // A 4 x 0.2 x 0.2 bar 1.2 up and right of a unit box at the origin: its bounds always touch
      // the box's, but only the bar turned towards the box reaches it.
      {"bar turned towards the box", Vec3(1.2f, 1.2f, 0), Vec3(0, 0, 45), Vec3(1), false, true},
      {"bar turned away", Vec3(1.2f, 1.2f, 0), Vec3(0, 0, -45), Vec3(1), false, false},
      {"bar level", Vec3(1.2f, 1.2f, 0), Vec3(0), Vec3(1), false, false},
      // No face of either box separates these two; only an edge-against-edge axis does.
      {"bar past an edge", Vec3(0.9f, 0, -1), Vec3(135, 315, 0), Vec3(1), false, false},
      {"bar scaled along its length", Vec3(3, 0, 0), Vec3(0), Vec3(1, 1, 1), false, false},
      {"bar scaled long enough", Vec3(3, 0, 0), Vec3(0), Vec3(1.3f, 1, 1), false, true},
      // A sphere of radius 0.5 against the same box.
      {"sphere beside a face", Vec3(0.95f, 0, 0), Vec3(0), Vec3(1), true, true},
      {"sphere off a corner", Vec3(0.9f, 0.9f, 0), Vec3(0), Vec3(1), true, false},
      {"sphere off a corner, scaled up", Vec3(0.9f, 0.9f, 0), Vec3(0), Vec3(1, 1.5f, 1), true, true},
  };
  GameObject* target = box("Target", Vec3(0));
  for (const Case& c : cases) {
    GameObject* o = world().create(c.name);
    o->transform().localPosition = c.position;
    o->transform().setEulerAngles(c.euler);
    o->transform().localScale = c.scale;
    Collider* collider;
    if (c.sphere) {
      collider = o->addComponent<SphereCollider>();
    } else {
      auto* bar = o->addComponent<BoxCollider>();
      bar->size = Vec3(4, 0.2f, 0.2f);
      collider = bar;
    }
    auto* targetCollider = target->getComponent<Collider>();
    // Asked both ways round, because the answer must not depend on which shape is the receiver,
    // above all for a sphere against a box.
    EXPECT_EQ(collider->overlaps(*targetCollider), c.expected) << c.name;
    EXPECT_EQ(targetCollider->overlaps(*collider), c.expected) << c.name;
  }
}

TEST_F(PhysicsTest, BoxCenterIsOffsetInTheObjectsFrame) {
  GameObject* target = box("Target", Vec3(0));
  GameObject* o = world().create("Turned");
  o->transform().localPosition = Vec3(3, 0, 0);
  o->transform().setEulerAngles(Vec3(0, 0, 90));
  auto* collider = o->addComponent<BoxCollider>();
  collider->center = Vec3(0, 2.5f, 0);  // turned 90 degrees: points back along -x, to (0.5, 0, 0)
  EXPECT_TRUE(collider->overlaps(*target->getComponent<Collider>()));
  // The opposite offset turns to +x and puts the box at (5.5, 0, 0). An offset applied without the
  // turn would miss in both cases, so the first check is the one that proves the rotation.
  collider->center = Vec3(0, -2.5f, 0);
  EXPECT_FALSE(collider->overlaps(*target->getComponent<Collider>()));
}

// The radii add up to 2, so 1.9 touches and 2.1 does not.
TEST_F(PhysicsTest, SpheresOverlapByTheirRadii) {
  GameObject* a = sphere("A", Vec3(0), 1);
  GameObject* b = sphere("B", Vec3(1.9f, 0, 0), 1, true);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("A begin B", "B begin A"));
  b->transform().localPosition = Vec3(2.1f, 0, 0);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("A end B", "B end A"));
  // Radius 1.5 + 1 = 2.5 now exceeds the distance of 2.1. Nothing but the scale changes, so a
  // resize alone must get the pair tested again.
  a->transform().localScale = Vec3(1, 1.5f, 1);  // the largest axis scales the radius
  step();
  EXPECT_THAT(takeLog(), ElementsAre("A begin B", "B begin A"));
}

// Runs with the near box registered first and then last, so the winner must be chosen by distance
// and not by the order of the colliders.
TEST_F(PhysicsTest, RayHitsTheNearestEnabledColliderOfAnActiveObject) {
  for (bool nearFirst : {true, false}) {
    GameObject* far = nullptr;
    GameObject* near = nullptr;
    if (!nearFirst) far = box("Far", Vec3(0, 0, 10));
    near = box("Near", Vec3(0, 0, 5), true);  // triggers can be picked
    if (nearFirst) far = box("Far", Vec3(0, 0, 10));
    // The direction has length 2, yet the distance must come back in world units: 5 - 0.5 = 4.5,
    // not 2.25. No step comes before the ray, so new colliders must be found at once.
    auto hit = engine().physics().raycast(Vec3(0), Vec3(0, 0, 2));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), near) << "near first " << nearFirst;
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);

    near->getComponent<Collider>()->setEnabled(false);
    hit = engine().physics().raycast(Vec3(0), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), far);

    // Near is disabled and Far inactive, so nothing is left to hit: both switches take a collider
    // out of picking.
    far->setActive(false);
    EXPECT_FALSE(engine().physics().raycast(Vec3(0), Vec3(0, 0, 1)));
    world().destroy(near);
    world().destroy(far);
    step();
  }
}

TEST_F(PhysicsTest, RayRespectsDistanceDirectionAndStartingInside) {
  box("Box", Vec3(0, 0, 5));
  sphere("Ball", Vec3(0, 3, 0), 1);
  Physics& physics = engine().physics();
  // The near face is at 4.5, beyond the limit of 4.
  EXPECT_FALSE(physics.raycast(Vec3(0), Vec3(0, 0, 1), 4));
  EXPECT_FALSE(physics.raycast(Vec3(0), Vec3(0, 0, -1)));
  EXPECT_FALSE(physics.raycast(Vec3(0, 0, 5), Vec3(0, 0, 1)));  // starts inside the box
  auto ball = physics.raycast(Vec3(0), Vec3(0, 1, 0));
  ASSERT_TRUE(ball);
  EXPECT_NEAR(ball->distance, 2, 1e-4f);
}

// A 2 x 2 square turned by 45 degrees reaches half its diagonal, the square root of 2, towards the
// ray: a hit at about 3.59. Ignoring the turn would give 4.
TEST_F(PhysicsTest, RayHitsARotatedBoxOnItsFace) {
  GameObject* o = box("Turned", Vec3(0, 0, 5), false, Vec3(2, 2, 2));
  o->transform().setEulerAngles(Vec3(0, 45, 0));
  auto hit = engine().physics().raycast(Vec3(0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5 - std::sqrt(2.0f), 1e-4f);  // the edge of the turned box faces the ray
}

// Switching the object off and on must change the count without a step. Destruction is given one
// step to take effect.
TEST_F(PhysicsTest, CollidersRegisterOnlyWhileActiveAndEnabled) {
  Physics& physics = engine().physics();
  GameObject* a = box("A", Vec3(0));
  EXPECT_EQ(physics.colliderCount(), 1u);
  a->setActive(false);
  EXPECT_EQ(physics.colliderCount(), 0u);
  a->setActive(true);
  EXPECT_EQ(physics.colliderCount(), 1u);
  world().destroy(a);
  step();
  EXPECT_EQ(physics.colliderCount(), 0u);
}

// Neighbours overlap by 1.5 - 1 = 0.5, while boxes two apart leave a gap of 0.5. That makes 199
// pairs and 398 reports.
TEST_F(PhysicsTest, ManyCollidersFindEveryOverlap) {
  // A row of triggers one unit apart, each 1.5 wide: every neighbour pair overlaps, no other pair.
  for (int i = 0; i < 200; ++i) box("T" + std::to_string(i), Vec3(float(i), 0, 0), true, Vec3(1.5f, 1, 1));
  step();
  EXPECT_EQ(takeLog().size(), 2u * 199u);  // both sides of each neighbour pair
}

}  // namespace
}  // namespace fb

namespace fb {
namespace {

// Contacts are kept between frames and only moved colliders are tested again: a collider that
// moves with its parent alone must still be seen to move.
TEST_F(PhysicsTest, MovingAParentMovesTheContactsOfItsChildren) {
  box("Zone", Vec3(0), true);
  GameObject* holder = world().create("Holder");
  holder->transform().localPosition = Vec3(5, 0, 0);
  GameObject* part = box("Part", Vec3(0));
  // False keeps the local position, so Part jumps to (5, 0, 0) with its holder. Keeping the world
  // position would leave it inside Zone and break the empty log expected next.
  part->setParent(holder, false);
  step();
  EXPECT_THAT(takeLog(), IsEmpty());
  holder->transform().localPosition = Vec3(0.5f, 0, 0);
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone begin Part", "Part begin Zone"));
  holder->transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  part->transform().localPosition = Vec3(2, 0, 0);  // turned with the holder: now at z = -2
  step();
  EXPECT_THAT(takeLog(), ElementsAre("Zone end Part", "Part end Zone"));
}

// Every frame's reports, compared with a reference that tests every pair of enabled colliders
// from scratch, on a scene whose colliders move, turn, resize, switch between trigger and solid,
// move with their parents, are disabled and enabled again, destroyed and made.
class ContactReferenceTest : public PhysicsTest {
 protected:
  // Both pointers belong to the world and dangle once the object is destroyed, so an entry must
  // leave tracked_ in the same frame.
  struct Tracked {
    GameObject* object;
    Collider* collider;
    std::uint64_t order;  // registration number: it moves on each time the collider is enabled
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>;

  // All randomness comes from this one seeded generator, so adding or removing a draw changes the
  // whole scene that follows.
  std::uint32_t draw() { return random_(); }
  // Both ends can be drawn: the remainder runs from 0 to 9999 and is divided by 9999.
  float between(float low, float high) { return low + (high - low) * float(draw() % 10000) / 9999.0f; }
  // For p = 0.01 the 100 remainders 0 to 99 pass, out of 10000.
  bool chance(float p) { return float(draw() % 10000) < p * 10000; }
  Vec3 anywhere() { return Vec3(between(-2.5f, 2.5f), between(-2.5f, 2.5f), between(-2.5f, 2.5f)); }

  // Needs holders_ filled, since it takes a remainder by its size. The order number is drawn once
  // per new collider, matching the order in which the helpers register them. Parenting afterwards
  // does not count as a new registration.
  void make() {
    const std::string name = "C" + std::to_string(made_++);
    GameObject* parent = chance(0.4f) ? holders_[draw() % holders_.size()] : nullptr;
    GameObject* o = chance(0.5f) ? box(name, anywhere(), chance(0.5f), Vec3(between(0.3f, 2.5f)))
                                 : sphere(name, anywhere(), between(0.2f, 1.3f), chance(0.5f));
    if (parent) o->setParent(parent, false);
    tracked_.push_back({o, o->getComponent<Collider>(), nextOrder_++});
  }

  // Works while the entry is still tracked. A "?" in a failure message means a contact outlived
  // its collider's number.
  std::string nameOf(std::uint64_t order) const {
    for (const Tracked& t : tracked_)
      if (t.order == order) return t.object->name();
    return "?";
  }
  void expectPair(const Key& key, const char* what, std::vector<std::string>& out, bool tellFirst = true,
                  bool tellSecond = true) const {
    const std::string a = nameOf(key.first), b = nameOf(key.second);
    if (tellFirst) out.push_back(a + " " + what + " " + b);
    if (tellSecond) out.push_back(b + " " + what + " " + a);
  }
  // Returns a copy, so callers can erase from contacts_ while walking the result. The keys keep
  // the sorted order of the set, which is also the order of the reports.
  std::vector<Key> contactsOf(std::uint64_t order) const {
    std::vector<Key> out;
    for (const Key& key : contacts_)
      if (key.first == order || key.second == order) out.push_back(key);
    return out;
  }

  // Disabling must report its ends at once, before the step. The contacts are dropped under the
  // old number here, because enabling the collider again gives it a new one.
  void disable(Tracked& t, std::vector<std::string>& expected) {
    t.collider->setEnabled(false);
    for (const Key& key : contactsOf(t.order)) {
      expectPair(key, "end", expected);
      contacts_.erase(key);
    }
  }

  void mutate(std::vector<std::string>& expected, std::vector<Tracked>& destroyed) {
    const float busy = chance(0.5f) ? 0.08f : 0.3f;  // few colliders moving, then many
    for (GameObject* holder : holders_) {
      if (chance(busy / 2)) holder->transform().localPosition += Vec3(between(-0.5f, 0.5f), 0, between(-0.5f, 0.5f));
      if (chance(busy / 4)) holder->transform().localRotation = glm::angleAxis(between(0, 6.28f), Vec3(0, 1, 0));
    }
    // Colliders change one at a time in list order, so the ends caused by disabling are expected
    // in that order as well.
    for (std::size_t i = 0; i < tracked_.size(); ++i) {
      Tracked& t = tracked_[i];
      Transform& transform = t.object->transform();
      if (chance(busy)) transform.localPosition += Vec3(between(-0.4f, 0.4f), between(-0.4f, 0.4f), between(-0.4f, 0.4f));
      if (chance(busy / 10)) transform.localPosition = anywhere();
      if (chance(busy / 5)) transform.setEulerAngles(Vec3(between(0, 360), between(0, 360), between(0, 360)));
      if (chance(busy / 10)) transform.localScale = Vec3(between(0.5f, 1.5f), between(0.5f, 1.5f), between(0.5f, 1.5f));
      if (chance(busy / 10)) t.collider->center = Vec3(between(-0.5f, 0.5f), 0, 0);
      if (auto* b = dynamic_cast<BoxCollider*>(t.collider); b && chance(busy / 10)) b->size = Vec3(between(0.3f, 2.5f));
      if (auto* s = dynamic_cast<SphereCollider*>(t.collider); s && chance(busy / 10)) s->radius = between(0.2f, 1.3f);
      if (chance(0.01f)) t.collider->isTrigger = !t.collider->isTrigger;
      // True keeps the world position, so changing the parent does not by itself move the
      // collider.
      if (chance(0.01f)) t.object->setParent(chance(0.5f) ? holders_[draw() % holders_.size()] : nullptr, true);
      if (chance(0.02f)) {
        if (t.collider->enabled()) {
          disable(t, expected);
        } else {
          t.collider->setEnabled(true);
          // The collider goes to the end of the order. Number 3 enabled again as 41 now speaks
          // after 40.
          t.order = nextOrder_++;
        }
      }
      if (chance(0.01f)) {
        world().destroy(t.object);
        // Copied after the switch above, so the copy carries the current number. The object stays
        // usable until the step removes it.
        destroyed.push_back(t);
      }
    }
    // Comes after the loop because growing tracked_ could invalidate the reference t.
    if (chance(0.05f)) make();
  }

  static bool isIn(const std::vector<Tracked>& list, std::uint64_t order) {
    return std::any_of(list.begin(), list.end(), [&](const Tracked& t) { return t.order == order; });
  }

  // The trigger phase from scratch: every pair of enabled colliders, the first registered first.
  // A side queued for destruction hears of no end.
  void expectPhase(const std::vector<Tracked>& destroyed, std::vector<std::string>& expected) {
    std::vector<const Tracked*> live;
    // Colliders queued for destruction are still in the list: they take part in this phase and can
    // even begin a contact in their last frame.
    for (const Tracked& t : tracked_)
      if (t.collider->enabled()) live.push_back(&t);
    // Numbers change when colliders are enabled again, so list order is not registration order.
    // Sorting also puts the smaller number first in the keys built below.
    std::sort(live.begin(), live.end(), [](const Tracked* a, const Tracked* b) { return a->order < b->order; });
    std::set<Key> touching;
    for (std::size_t i = 0; i < live.size(); ++i)
      for (std::size_t j = i + 1; j < live.size(); ++j)
        if ((live[i]->collider->isTrigger || live[j]->collider->isTrigger) && live[i]->collider->overlaps(*live[j]->collider))
          touching.insert({live[i]->order, live[j]->order});
    // All ends come before all begins, each group in key order: (1, 7) before (2, 3).
    for (const Key& key : contacts_)
      if (!touching.count(key))
        expectPair(key, "end", expected, !isIn(destroyed, key.first), !isIn(destroyed, key.second));
    for (const Key& key : touching)
      if (!contacts_.count(key)) expectPair(key, "begin", expected);
    // Taken over whole, so contacts that ended untold are forgotten too.
    contacts_ = touching;
  }

  // At the end of the frame the destroyed colliders' contacts end.
  void expectDestroyed(const std::vector<Tracked>& destroyed, std::vector<std::string>& expected) {
    // Follows the order of destruction. Erasing the key keeps a pair of two destroyed colliders
    // from being visited twice; neither side of it is told.
    for (const Tracked& d : destroyed)
      for (const Key& key : contactsOf(d.order)) {
        expectPair(key, "end", expected, !isIn(destroyed, key.first), !isIn(destroyed, key.second));
        contacts_.erase(key);
      }
    // Must come last, since the names in the reports above are looked up in tracked_.
    std::erase_if(tracked_, [&](const Tracked& t) { return isIn(destroyed, t.order); });
  }

  std::mt19937 random_{20240611};
  std::vector<GameObject*> holders_;
  std::vector<Tracked> tracked_;
  // Contacts believed to be open, with the smaller order number first in the key.
  std::set<Key> contacts_;
  std::uint64_t nextOrder_ = 1;
  int made_ = 0;
};

TEST_F(ContactReferenceTest, ReportsMatchATestOfEveryPairEachFrame) {
  for (int i = 0; i < 4; ++i) holders_.push_back(world().create("Holder" + std::to_string(i)));
  for (int i = 0; i < 40; ++i) make();
  std::size_t reports = 0;
  for (int frame = 0; frame < 1000; ++frame) {
    std::vector<std::string> expected;
    std::vector<Tracked> destroyed;
    mutate(expected, destroyed);
    // Read before the step to catch the ends that disabling reports at once, apart from those of
    // the trigger phase.
    std::vector<std::string> beforeStep = takeLog();
    ASSERT_EQ(beforeStep, expected) << "frame " << frame << ", before its step";
    expected.clear();
    // The model has to run before step(): it calls overlaps() on queued objects, which are gone
    // afterwards. The trigger phase comes first because the contacts it leaves are the ones
    // destruction then ends.
    expectPhase(destroyed, expected);
    expectDestroyed(destroyed, expected);
    step();
    std::vector<std::string> reported = takeLog();
    // Stops at the first difference, since model and world no longer agree after it and later
    // frames would tell nothing.
    ASSERT_EQ(reported, expected) << "frame " << frame;
    reports += reported.size();
  }
  // Without this, a scene that drifted apart and went quiet would pass by comparing empty lists.
  EXPECT_GT(reports, 500u) << "the scene should keep contacts beginning and ending";
}

}  // namespace
}  // namespace fb
