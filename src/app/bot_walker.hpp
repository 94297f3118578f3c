#pragma once
// The bot's legs: walks the player character into a zone with the walking keys, along a way
// planned around the solid boxes, re-planned when the character strays or stalls.
#include <optional>
#include <string>
#include <vector>

#include "app/bot_input.hpp"
#include "platform/math.hpp"
#include "platform/physics.hpp"

namespace fb {
class CharacterController;
}

namespace app {

/// A trigger box's print on the floor.
class ZonePrint {
 public:
  explicit ZonePrint(const fb::BoxCollider& zone);
  /// Whether a floor point lies inside it, at least `margin` in from its sides.
  bool contains(fb::Vec2 floorPoint, float margin) const;
  fb::Vec2 centre() const { return {centre_.x, centre_.z}; }
  /// How far its corners lie from its centre.
  float radius() const;

 private:
  fb::Vec3 centre_{0, 0, 0};
  fb::Vec3 axis_[3];
  float half_[3] = {0, 0, 0};
};

/// The turning points of a way the character can walk from `from` into `zone`, around the boxes
/// that stop it now; nothing when none leads there.
std::optional<std::vector<fb::Vec2>> planWalkInto(const fb::CharacterController& character, fb::Vec2 from,
                                                  const fb::BoxCollider& zone);

class Walker {
 public:
  explicit Walker(BotInput& input) : input_(input) {}
  /// One frame of walking the character into `zone`; true once it stands well inside, the keys
  /// let go. False with `trouble()` set when no way leads there.
  bool walkInto(fb::CharacterController& character, const fb::BoxCollider& zone);
  /// Lets go of every walking key held.
  void stop();
  const std::string& trouble() const { return trouble_; }

 private:
  bool plan(fb::CharacterController& character, const fb::BoxCollider& zone);
  void hold(const std::vector<std::string>& keys);
  std::vector<std::string> keysToward(fb::Vec2 direction) const;
  bool offCourse(fb::Vec2 at) const;

  BotInput& input_;
  const fb::BoxCollider* zone_ = nullptr;
  std::vector<fb::Vec2> way_;
  std::size_t next_ = 0;
  fb::Vec2 segmentStart_{0, 0};
  std::vector<std::string> held_;
  fb::Vec2 lastProgressAt_{0, 0};
  int stalledFrames_ = 0;
  int replans_ = 0;
  std::string trouble_;
};

}  // namespace app
