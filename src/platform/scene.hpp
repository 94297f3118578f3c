#pragma once
// Scenes by name: content/scenes/<Name>.json is the scene "<Name>".
#include <optional>
#include <string>

namespace fb {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  /// Replaces the current scene at the end of this frame. Objects kept across loads stay.
  /// A scene whose file has an error is not loaded: the error is logged and play goes on.
  void loadScene(const std::string& name) { pending_ = name; }
  /// Loads now (start-up). Returns the error message, empty on success.
  std::string loadSceneNow(const std::string& name);
  /// The frame's scene-load phase.
  void applyPendingLoad();

  const std::string& currentScene() const { return current_; }
  bool loadPending() const { return pending_.has_value(); }

 private:
  Engine& engine_;
  std::string current_;
  std::optional<std::string> pending_;
};

}  // namespace fb
