#pragma once
// Callbacks handed through the advertising layer.
#include <functional>

namespace game {

/// What the game loader popup runs when the player goes on past it. Empty means none.
using TapToContinueAction = std::function<void()>;

}  // namespace game
