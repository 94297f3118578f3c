#pragma once
// The rule of the game's singletons: the first live instance wins, and a destroyed instance
// reads as empty, so the next copy takes over. What a later copy does comes in two kinds:
//
//   void Manager::onCreate() {
//     if (!fb::claimSingleton(Instance, *this)) return;  // a later copy removes itself
//     ...
//   }
//   void Loader::onCreate() {
//     fb::registerIfVacant(Instance, *this);  // a later copy stays, unregistered, and works on
//     ...
//   }
#include "platform/engine.hpp"
#include "platform/handle.hpp"

namespace fb {

/// Registers `self` in `instance` unless another live instance holds it. A duplicate is switched
/// off at once, so none of its hooks runs after this one (no onEnable, onStart or update), and
/// its scene object is destroyed at the end of the frame. Returns false for a duplicate: the
/// calling hook returns then.
template <class T>
bool claimSingleton(Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    self.setEnabled(false);
    self.engine().world().destroy(&self.gameObject());
    return false;
  }
  instance = &self;
  return true;
}

/// Registers `self` in `instance` when no live instance holds it; a later copy is neither
/// registered nor removed. Returns whether `self` is the instance.
template <class T>
bool registerIfVacant(Ref<T>& instance, T& self) {
  if (!instance) instance = &self;
  return instance.get() == &self;
}

}  // namespace fb
