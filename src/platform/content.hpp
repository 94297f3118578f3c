#pragma once
// Authored content on disk: scenes, object templates, sprites and sounds, loaded by name and
// cached. Scene and template files are checked whole when loaded; an error names the file, the
// object path, the component, the field and what was expected.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/audio_device.hpp"
#include "platform/object.hpp"

namespace fb {

class Engine;
class SceneDocument;  // a parsed, checked file (defined by the loader)

/// A reusable object tree from content/templates/<name>.json.
class ObjectTemplate {
 public:
  ObjectTemplate(std::string name, std::shared_ptr<const SceneDocument> document)
      : name_(std::move(name)), document_(std::move(document)) {}
  const std::string& name() const { return name_; }
  const SceneDocument& document() const { return *document_; }

 private:
  std::string name_;
  std::shared_ptr<const SceneDocument> document_;
};

class Content {
 public:
  Content(Engine& engine, std::string directory);
  ~Content();

  const std::string& directory() const { return directory_; }

  /// Builds the scene's objects, detached and inactive (no hooks run). Throws ContentError.
  std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& name);
  /// Builds one copy of a template, detached. Templates are checked when first loaded.
  std::unique_ptr<GameObject> buildTemplate(const ObjectTemplate& source);

  /// Throw ContentError naming the file when missing or broken.
  std::shared_ptr<const ObjectTemplate> objectTemplate(const std::string& name);
  /// The template read for an instance about to be built from it, which checks it as it builds:
  /// only its top level is checked here (a level template is then built once, not twice).
  std::shared_ptr<const ObjectTemplate> templateToInstance(const std::string& name);
  std::shared_ptr<const Sprite> sprite(const std::string& name);
  std::shared_ptr<const AudioClip> audioClip(const std::string& name);

  /// A scene's objects as checkAll built them: its file's path and its top-level objects.
  using SceneVisitor =
      std::function<void(const std::string& path, const std::vector<std::unique_ptr<GameObject>>& roots)>;
  /// Reads and checks every template and scene file; returns one message per broken file, and
  /// one per missing sprite or sound (those files still load, with the asset empty). Each scene
  /// that loads is handed to `visit` before it is thrown away.
  std::vector<std::string> checkAll(const SceneVisitor& visit = {});
  /// The names of the .json files in `folder` ("scenes", "templates"), sorted.
  std::vector<std::string> fileNames(const char* folder) const;
  /// While checkAll runs, keeps the loader's line for a missing sprite or sound (once) and says
  /// true, so the file goes on loading; false otherwise, when the loader refuses the file.
  bool noteMissingAsset(const std::string& line);

 private:
  std::shared_ptr<const SceneDocument> document(const std::string& path);

  Engine& engine_;
  std::string directory_;
  std::map<std::string, std::shared_ptr<const SceneDocument>> documents_;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::set<std::string> checked_;  // templates built whole once on their own
  std::map<std::string, std::shared_ptr<const Sprite>> sprites_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::vector<std::string>* missingAssets_ = nullptr;  // while checkAll runs: where a missing asset goes
};

/// Reads a sprite file's header, for the loader and the tools; its pixels decode on first use.
/// Throws ContentError.
std::shared_ptr<const Sprite> loadSprite(const std::string& path, const std::string& name);

}  // namespace fb
