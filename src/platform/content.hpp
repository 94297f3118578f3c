#pragma once
// Authored content on disk: scenes, object templates, sprites and sounds, loaded by name and
// cached. Scene and template files are checked whole when loaded; an error names the file, the
// object path, the component, the field and what was expected.
#include <map>
#include <memory>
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
  std::shared_ptr<const Sprite> sprite(const std::string& name);
  std::shared_ptr<const AudioClip> audioClip(const std::string& name);

  /// Reads and checks every scene and template file; returns one message per broken file.
  std::vector<std::string> checkAll();

 private:
  std::shared_ptr<const SceneDocument> document(const std::string& path);

  Engine& engine_;
  std::string directory_;
  std::map<std::string, std::shared_ptr<const SceneDocument>> documents_;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::map<std::string, std::shared_ptr<const Sprite>> sprites_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

/// Reads a sprite file's header, for the loader and the tools; its pixels decode on first use.
/// Throws ContentError.
std::shared_ptr<const Sprite> loadSprite(const std::string& path, const std::string& name);

}  // namespace fb
