#pragma once
// Vector types of the engine: GLM, with the few helpers the game needs on top.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace fb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  bool operator==(const Color&) const = default;
};

inline Quat identityRotation() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), as level
/// designers expect from a left-handed editor convention.
Quat quatFromEulerDegrees(Vec3 degrees);
/// Inverse of quatFromEulerDegrees; each angle in [0, 360).
Vec3 eulerDegreesFromQuat(Quat q);
/// Rotation whose forward (+Z) axis points along `forward`, with `up` as the up hint.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

}  // namespace fb
