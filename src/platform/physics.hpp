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
#include <map>
#include <optional>
#include <utility>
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
  std::uint64_t physicsOrder_ = 0;  // its registration's order while registered, else 0
};

class BoxCollider : public Collider {
  FB_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  static void describe(TypeBuilder<BoxCollider>& t);
  std::optional<float> raycast(Vec3 origin, Vec3 direction) const override;
  bool overlaps(const Collider& other) const override;
};

class SphereCollider : public Collider {
  FB_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  static void describe(TypeBuilder<SphereCollider>& t);
  std::optional<float> raycast(Vec3 origin, Vec3 direction) const override;
  bool overlaps(const Collider& other) const override;
};

class Rigidbody : public Component {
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

class Physics {
 public:
  void registerCollider(Collider& collider);
  void unregisterCollider(Collider& collider);
  /// Nearest enabled collider of an active object along the ray (triggers included).
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f) const;
  /// The frame's trigger phase.
  void updateContacts();
  std::size_t colliderCount() const;
  /// Enabled colliders of active objects, in registration order (what a character controller
  /// walks against).
  std::vector<Collider*> activeColliders() const;

 private:
  struct Registered {
    Ref<Collider> collider;
    Ref<GameObject> object;
    std::uint64_t order;  // registration order: reports go out in this order, run after run
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // (lower order, higher order)
  struct Contact {
    PairKey key;
    Ref<GameObject> objectA, objectB;  // owners of the lower- and higher-order collider
    bool toldA = false, toldB = false;  // a side hears of an end only if it heard of the begin
  };

  std::map<PairKey, Contact> findOverlaps() const;
  static bool mayTouch(const Registered& a, const Registered& b);
  static Contact makeContact(const Registered& a, const Registered& b);
  bool stillEligible(const Contact& contact) const;
  void pruneDestroyed();
  void reportBegin(PairKey key);
  static void reportEnd(const Contact& contact);

  /// The index of a registration's entry, or colliders_.size(): entries stay sorted by order.
  std::size_t indexOf(std::uint64_t order) const;

  // In registration order. An unregistered collider leaves an empty entry until the next trigger
  // phase, so registering and unregistering cost no walk over every collider.
  std::vector<Registered> colliders_;
  std::map<PairKey, Contact> contacts_;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace fb
