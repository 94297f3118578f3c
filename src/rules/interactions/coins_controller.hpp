#pragma once
// A coin a vehicle collects by touching it.
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// On a coin with a trigger collider. A contact with an object tagged "Vehicle" plays the Fail
/// sound and lifts the coin to a world height of 400 over 4 s (linear, scaled time); then the
/// level counts one pickup (`GameManager::CoinsPicked`) and the coin goes inactive. Contacts
/// while it flies are ignored.
class CoinsController : public fb::Component {
  FB_COMPONENT(CoinsController)
 public:
  static void describe(fb::TypeBuilder<CoinsController>& t);

  void onTriggerBegin(fb::GameObject& other) override;
  void OnCompleteDestination();

  bool flying() const { return flying_; }

 private:
  bool flying_ = false;
};

}  // namespace game
