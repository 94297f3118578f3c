#pragma once
// Start-up component of the first scene: sets the ad networks going as soon as it is created.
// No permission is asked for first. The ads manager must already be registered by then (put
// its object before this one in the scene); without one the start is skipped with a log line.
// Every scene may carry one: the manager starts its networks only the first time.
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

class AttPermissionRequest final : public fb::Component {
  FB_COMPONENT(AttPermissionRequest)

 public:
  static void describe(fb::TypeBuilder<AttPermissionRequest>&) {}

  void onCreate() override;

 private:
  fb::Routine InitializeAdNetworks();
};

}  // namespace game
