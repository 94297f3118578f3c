#pragma once
// The rule of the game's singletons: the first live instance wins; a later copy removes its own
// scene object. A destroyed instance reads as empty, so the next copy takes over.
#include "platform/engine.hpp"
#include "platform/handle.hpp"

namespace fb {

/// Registers `self` in `instance` unless another live instance holds it; then destroys the scene
/// object of `self` (at the end of the frame) and returns false.
template <class T>
bool claimSingleton(Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    self.engine().world().destroy(&self.gameObject());
    return false;
  }
  instance = &self;
  return true;
}

}  // namespace fb
