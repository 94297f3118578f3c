#include "platform/character_controller.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace fb {

namespace {

constexpr float kTiny = 1e-6f;
constexpr int kResolvePasses = 4;  // a corner needs two walls resolved after each other

using Obstacle = SolidBox;

Obstacle obstacleOf(const OrientedBox& box) {
  Obstacle out;
  out.center = box.center;
  float vertical = 0;
  for (int i = 0; i < 3; ++i) {
    out.axis[i] = box.axis[i];
    out.half[i] = box.half[i];
    vertical += std::abs(out.axis[i].y) * out.half[i];
  }
  out.bottom = out.center.y - vertical;
  out.top = out.center.y + vertical;
  return out;
}

bool insideHierarchyOf(const GameObject& object, const GameObject& root) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

bool isLoose(const GameObject& object) {
  const Rigidbody* body = object.getComponent<Rigidbody>();
  return body && !body->isKinematic;
}

Vec3 horizontal(Vec3 v) { return Vec3(v.x, 0, v.z); }

/// How far to move a circle at `feet` (radius r, vertical span [low, high]) so it no longer
/// overlaps the box; zero when it does not.
Vec3 pushOut(const Obstacle& box, Vec3 feet, float r, float low, float high) {
  Vec3 probe(feet.x, std::clamp(box.center.y, low, high), feet.z);
  Vec3 local = probe - box.center;
  Vec3 closest = box.center;
  for (int i = 0; i < 3; ++i) closest += box.axis[i] * std::clamp(glm::dot(local, box.axis[i]), -box.half[i], box.half[i]);
  Vec3 gap = horizontal(probe - closest);
  float distance = glm::length(gap);
  if (distance >= r) return Vec3(0);
  if (distance > kTiny) return gap / distance * (r - distance);
  // The centre stands inside the box: leave through the nearest side face.
  Vec3 best(0);
  float shallowest = 1e30f;
  for (int i = 0; i < 3; ++i) {
    Vec3 side = horizontal(box.axis[i]);
    float sideLength = glm::length(side);
    if (sideLength < 0.5f) continue;  // a top or bottom face
    float along = glm::dot(local, box.axis[i]);
    float depth = box.half[i] - std::abs(along);
    if (depth < shallowest) {
      shallowest = depth;
      best = side / sideLength * ((along >= 0 ? 1.0f : -1.0f) * (depth + r));
    }
  }
  return best;
}

}  // namespace

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
  t.FB_FIELD(radius).FB_FIELD(height).FB_FIELD(stepHeight).FB_FIELD(turnSpeed);
}

void CharacterController::onDisable() { velocity_ = Vec3(0); }

void CharacterController::onUpdate() {
  float dt = engine().time().deltaTime();
  if (dt <= 0) {
    velocity_ = Vec3(0);
    return;
  }
  walk(dt);
  turn(dt);
}

// Moves in steps no longer than half the radius, pushing out of every obstacle after each, so
// a fast frame cannot pass through a thin wall; what is left of a move into a wall is the part
// along it, which is the slide.
std::vector<SolidBox> CharacterController::solidBoxes() const {
  std::vector<SolidBox> boxes;
  collectSolidBoxes(boxes);
  return boxes;
}

// Cheapest tests first: most colliders in a level are triggers, and few boxes are loose.
void CharacterController::collectSolidBoxes(std::vector<SolidBox>& out) const {
  out.clear();
  const float low = transform().position().y + stepHeight;
  const float high = transform().position().y + height;
  Physics& physics = engine().physics();
  physics.forEachActiveCollider([&](Collider& collider) {
    if (collider.isTrigger) return;
    auto* found = componentAs<BoxCollider>(&collider);
    if (!found) return;
    BoxCollider& box = *found;
    const OrientedBox* world = physics.worldBox(box);  // cached while the box stays where it is
    if (!world) return;
    Obstacle obstacle = obstacleOf(*world);
    if (obstacle.top <= low || obstacle.bottom >= high) return;
    if (insideHierarchyOf(box.gameObject(), gameObject()) || isLoose(box.gameObject())) return;
    out.push_back(obstacle);
  });
}

bool CharacterController::overlapsAt(const std::vector<SolidBox>& boxes, Vec3 feet) const {
  const float y = transform().position().y;
  const float r = std::max(radius, 0.01f);
  for (const SolidBox& box : boxes) {
    const Vec3 push = pushOut(box, Vec3(feet.x, y, feet.z), r, y + stepHeight, y + height);
    if (glm::dot(push, push) > 0) return true;
  }
  return false;
}

void CharacterController::walk(float dt) {
  collectSolidBoxes(obstacles_);
  const std::vector<Obstacle>& obstacles = obstacles_;
  const float low = transform().position().y + stepHeight;
  const float high = transform().position().y + height;

  const Vec3 start = transform().position();
  const Vec3 move = desired_ * dt;
  const float r = std::max(radius, 0.01f);
  const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(move) / (r * 0.5f))));
  Vec3 at = start;
  for (int s = 0; s < steps; ++s) {
    at += move / static_cast<float>(steps);
    for (int pass = 0; pass < kResolvePasses; ++pass) {
      bool pushed = false;
      for (const Obstacle& obstacle : obstacles) {
        Vec3 push = pushOut(obstacle, at, r, low, high);
        if (glm::dot(push, push) > 0) {
          at += push;
          pushed = true;
        }
      }
      if (!pushed) break;
    }
  }
  at.y = start.y;
  transform().setPosition(at);
  velocity_ = (at - start) / dt;
}

void CharacterController::turn(float dt) {
  if (glm::length(desired_) < kTiny) return;
  Quat current = transform().rotation();
  Quat facing = lookRotation(desired_);
  Quat between = glm::normalize(glm::inverse(current) * facing);
  float angle = glm::degrees(2 * std::acos(std::clamp(std::abs(between.w), 0.0f, 1.0f)));
  float step = turnSpeed * dt;
  if (angle <= step || angle < 1e-3f) transform().setRotation(facing);
  else transform().setRotation(glm::slerp(current, facing, step / angle));
}

FB_REGISTER_COMPONENT(CharacterController)

}  // namespace fb
