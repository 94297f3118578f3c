#pragma once
// Colliders, physics bodies, trigger contacts and ray casts for pointer picking.
//
// Only what the game needs: no forces. A pair of enabled colliders on active objects, at least one
// of them a trigger, is "in contact" while their shapes overlap. Contacts begin and end in the
// frame's trigger phase and are reported to every component of both objects. A contact also ends
// when either collider is disabled, deactivated or destroyed: that end is reported at once, while
// both objects still exist, to each side that heard of the begin, except a side being destroyed.
// Reports go out in the colliders' registration order. Two colliders of one object never touch.
// A ray that starts inside a shape does not hit that shape.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace fb {

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  /// World-space test against a ray; distance along the ray when hit.
  virtual std::optional<float> raycast(Vec3 origin, Vec3 direction) const = 0;
  virtual bool overlaps(const Collider& other) const = 0;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Physics;
  /// The shape's own size fields (a box's size; a sphere's radius, repeated): with `center`, the
  /// transform chain and `isTrigger`, all a contact depends on.
  virtual Vec3 shapeSize() const = 0;
  std::int32_t physicsSlot_ = -1;  // its entry in Physics while registered
};

class BoxCollider final : public Collider {
  FB_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  static void describe(TypeBuilder<BoxCollider>& t);
  std::optional<float> raycast(Vec3 origin, Vec3 direction) const override;
  bool overlaps(const Collider& other) const override;

 private:
  Vec3 shapeSize() const override { return size; }
};

class SphereCollider final : public Collider {
  FB_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  static void describe(TypeBuilder<SphereCollider>& t);
  std::optional<float> raycast(Vec3 origin, Vec3 direction) const override;
  bool overlaps(const Collider& other) const override;

 private:
  Vec3 shapeSize() const override { return Vec3(radius); }
};

class Rigidbody final : public Component {
  FB_COMPONENT(Rigidbody)
 public:
  bool isKinematic = false;
  bool freezeRotation = false;
  static void describe(TypeBuilder<Rigidbody>& t);
};

struct RaycastHit {
  Collider* collider = nullptr;
  float distance = 0;
  Vec3 point{0, 0, 0};
};

/// A box collider in world space.
struct OrientedBox {
  Vec3 center;
  Vec3 axis[3];  // unit axes
  Vec3 half;     // half extents along the axes
};

struct WorldSphere {
  Vec3 center;
  float radius;
};

using WorldShape = std::variant<OrientedBox, WorldSphere>;

struct Bounds {
  Vec3 min, max;
};

/// Contacts are kept from frame to frame: the trigger phase tests again only the pairs of
/// colliders that moved, changed or joined since the last one (a collider's shape is cached with
/// the transform chain it came from, which is cheaper to compare than to recompute), and
/// reports the pairs whose state changed, in the order of their registration numbers.
/// Registering and unregistering cost the collider's own contacts, not the world's size.
class Physics {
 public:
  void registerCollider(Collider& collider);
  void unregisterCollider(Collider& collider);
  /// Nearest enabled collider of an active object along the ray (triggers included); of equally
  /// near ones, the first registered.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f) const;
  /// The frame's trigger phase.
  void updateContacts();
  std::size_t colliderCount() const { return registeredCount_; }
  /// Calls `visit` with each enabled collider of an active object, in registration order (what a
  /// character controller walks against).
  template <class Visit>
  void forEachActiveCollider(Visit&& visit) const {
    for (std::uint32_t slot = first_; slot != kNoSlot; slot = entries_[slot].later)
      if (Collider* collider = entries_[slot].collider.get(); collider && collider->isActiveAndEnabled())
        visit(*collider);
  }
  /// A registered box collider's box in world space, computed again only when its transforms
  /// or fields changed since it last was; null when the collider is not registered.
  const OrientedBox* worldBox(const BoxCollider& box);

 private:
  static constexpr std::uint32_t kNoSlot = 0xffffffffu;
  // One step of the transform chain a cached shape was computed from, object first.
  struct Link {
    const GameObject* object;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct Entry {
    Ref<Collider> collider;
    GameObject* owner = nullptr;
    std::uint64_t order = 0;  // registration number, 0 for a free slot; reports follow it
    std::uint32_t earlier = kNoSlot, later = kNoSlot;  // neighbours in registration order
    // What the shape below was computed from.
    std::vector<Link> chain;
    Vec3 center{0}, size{0};
    bool eligible = false;  // active and enabled
    bool trigger = false;
    WorldShape shape;
    Bounds bounds{};
    bool moved = true;  // since the last trigger phase: its pairs are tested again
    std::vector<std::uint32_t> partners;  // slots it has a pair with
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // (lower order, higher order)
  struct PairHash {
    std::size_t operator()(const PairKey& key) const {
      return std::hash<std::uint64_t>()(key.first * 0x9e3779b97f4a7c15ull ^ key.second);
    }
  };
  struct Contact {
    PairKey key;
    Ref<GameObject> objectA, objectB;  // owners of the lower- and higher-order collider
    bool toldA = false, toldB = false;  // a side hears of an end only if it heard of the begin
  };
  // A pair is kept while its shapes overlap or its contact has not yet been ended; it is queued
  // for the trigger phase when the two differ.
  struct Pair {
    std::uint32_t slotA, slotB;  // of the lower- and higher-order collider
    bool overlapping = false;
    bool inContact = false;
    bool queued = false;
    Contact contact;
  };

  static bool refreshShape(Entry& entry);
  static bool chainMatches(const std::vector<Link>& chain, const GameObject& object);
  static void recordChain(std::vector<Link>& chain, const GameObject& object);
  void dropDestroyed();
  void refreshAll();
  void retestPartners(std::uint32_t slot);
  void findNewPairs();
  void findNewPairsOf(std::uint32_t slot);
  void sweepForNewPairs();
  void addPairIfTouching(std::uint32_t slotA, std::uint32_t slotB);
  static bool touching(const Entry& a, const Entry& b);
  void queue(Pair& pair);
  void forgetPair(Pair& pair);
  void reportChanges();
  void endContact(PairKey key);
  void beginContact(PairKey key);
  bool stillEligible(const Pair& pair) const;
  void releaseSlot(std::uint32_t slot);
  void reportBegin(PairKey key);
  static void reportEnd(const Contact& contact);

  std::vector<Entry> entries_;  // slots; free ones are reused
  std::vector<std::uint32_t> freeSlots_;
  std::uint32_t first_ = kNoSlot, last_ = kNoSlot;  // registration order
  std::size_t registeredCount_ = 0;
  std::uint64_t nextOrder_ = 1;
  std::unordered_map<PairKey, Pair, PairHash> pairs_;
  std::vector<PairKey> queued_;
  // Reused from frame to frame.
  std::vector<std::uint32_t> moved_, sweep_;
  std::vector<PairKey> ending_, beginning_;
};

}  // namespace fb
