#include "platform/content.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/engine.hpp"
#include "platform/json_data.hpp"
#include "platform/reflect.hpp"
#include "platform/wav.hpp"

#include <stb_image.h>

namespace fb {

/// A parsed scene or template file.
class SceneDocument {
 public:
  SceneDocument(std::string file, nlohmann::json json) : path(std::move(file)), document(std::move(json)) {}
  std::string path;
  JsonDocument document;
};

namespace {

// --- Building objects from a document -----------------------------------------------------------
// Scene file:    {"objects": [object, ...]}
// Template file: {"object": object}
// Object:        {"name", "id", "tag", "active", "position", "rotation", "scale",
//                 "template": "<name>", "components": [{"type": "...", "enabled": true, fields...}],
//                 "children": [object, ...]}
// References are strings: "Root/Child" from the file's top-level objects, "./Child" from the
// object being read ("." is the object itself), "#id" an object's "id"; "" or null is empty.
// A template's reference that names no object of its own is read in the file instancing it
// (a level template names the scene's player and HUD buttons so); a copy made on its own
// (the template's check, World::instantiate) leaves it empty.

// Objects are built, destroyed and searched recursively: a deeper tree is refused before it is built.
constexpr int kMaxObjectDepth = 64;

const std::set<std::string, std::less<>> kObjectKeys = {"name", "id", "tag", "active", "position", "rotation",
                                                          "scale", "template", "components", "children"};

class Builder final : public LoadContext {
 public:
  enum class Kind { Scene, Template };
  Builder(Content& content, Engine& engine, const SceneDocument& doc, Kind kind, Builder* outer = nullptr)
      : content_(content), engine_(engine), doc_(doc), kind_(kind), outer_(outer) {}

  std::vector<std::unique_ptr<GameObject>> buildAll(const DataNode& list) {
    std::vector<std::unique_ptr<GameObject>> roots;
    if (list.kind() != DataNode::Kind::Array) fail("a list of objects under \"objects\"", list);
    for (std::size_t i = 0; i < list.size(); ++i) roots.push_back(build(list.at(i), nullptr));
    std::vector<GameObject*> built;
    for (auto& root : roots) {
      built.push_back(root.get());
      rootNames_.emplace_back(root->name(), root.get());
    }
    requireDistinctNames(built, "top-level objects");
    applyPending();
    return roots;
  }

  std::unique_ptr<GameObject> buildOne(const DataNode& node) {
    auto root = buildRoot(node);
    applyPending();
    return root;
  }

  /// The file's top node. Each builder reads the file into an arena of its own: templates are
  /// read by nested builds (their first check among them) while an outer build still holds nodes.
  const DataNode& root() { return doc_.document.root(arena_); }

  // LoadContext
  GameObject* object(const DataNode& ref) override {
    if (ref.isNull()) return nullptr;
    if (ref.kind() != DataNode::Kind::String) fail("a reference: \"Root/Child\", \"./Child\" or \"#id\"", ref);
    std::string text = ref.string();
    if (text.empty()) return nullptr;
    GameObject* found = resolve(text);
    if (found || leavesOuterReferenceEmpty(text)) return found;
    if (outer_) error("the reference \"" + text + "\" names no object in " + doc_.path + " or in " + outer_->doc_.path);
    error("the reference \"" + text + "\" names no object in " + doc_.path);
  }

  Component* component(const DataNode& ref, const TypeInfo& type) override {
    GameObject* o = object(ref);
    if (!o) return nullptr;
    Component* c = o->getComponent(type);
    if (!c) error("object '" + o->path() + "' has no " + type.name + " component");
    return c;
  }

  std::shared_ptr<const Sprite> sprite(const DataNode& name) override {
    return asset<Sprite>(name, "a sprite name", MayBeMissing::Yes, [&](const std::string& n) { return content_.sprite(n); });
  }
  std::shared_ptr<const AudioClip> audioClip(const DataNode& name) override {
    return asset<AudioClip>(name, "a sound name", MayBeMissing::Yes,
                            [&](const std::string& n) { return content_.audioClip(n); });
  }
  std::shared_ptr<const ObjectTemplate> objectTemplate(const DataNode& name) override {
    return asset<ObjectTemplate>(name, "a template name", MayBeMissing::No,
                                 [&](const std::string& n) { return content_.objectTemplate(n); });
  }

  [[noreturn]] void fail(const std::string& expected, const DataNode& got) override {
    error("expected " + expected + ", got " + got.describe());
  }

  [[noreturn]] void error(const std::string& message) override { throw ContentError(where() + message); }

  void pushField(std::string part) override {
    if (!fieldPath_.empty() && part.front() != '[') fieldPath_.push_back(".");
    else if (fieldPath_.empty() && part.front() == '[') fieldPath_.push_back("");
    fieldPath_.push_back(std::move(part));
  }
  void popField() override {
    fieldPath_.pop_back();
    if (!fieldPath_.empty() && (fieldPath_.back() == "." || fieldPath_.back().empty())) fieldPath_.pop_back();
  }

 private:
  /// While one object is read: its depth, and field paths of its own (restored also when an error unwinds,
  /// so the parent's field scopes pop what they pushed).
  struct ObjectScope {
    explicit ObjectScope(Builder& b)
        : builder(b), parentObject(b.currentObject_), parentField(std::exchange(b.fieldPath_, {})) {
      ++builder.depth_;
    }
    ~ObjectScope() {
      --builder.depth_;
      builder.currentObject_ = parentObject;
      builder.fieldPath_ = std::move(parentField);
    }
    Builder& builder;
    GameObject* parentObject;
    std::vector<std::string> parentField;
  };

  struct Pending {
    Component* component;
    GameObject* object;
    const DataNode* node;
  };

  std::string where() const {
    std::string w = doc_.path + ": ";
    if (currentObject_) w += "object '" + currentObject_->path() + "', ";
    if (!currentComponent_.empty()) w += "component '" + currentComponent_ + "', ";
    if (!fieldPath_.empty()) {
      std::string f;
      for (auto& p : fieldPath_) f += p;
      w += "field '" + f + "', ";
    }
    if (w.size() >= 2 && w.compare(w.size() - 2, 2, ", ") == 0) w.replace(w.size() - 2, 2, ": ");
    return w;
  }

  // A missing sprite or sound leaves nothing else of the file unread, so the checker lists each.
  enum class MayBeMissing { No, Yes };

  template <class T, class Load>
  std::shared_ptr<const T> asset(const DataNode& name, const char* expected, MayBeMissing mayBeMissing, Load load) {
    if (name.isNull()) return nullptr;
    if (name.kind() != DataNode::Kind::String) fail(expected, name);
    if (name.string().empty()) return nullptr;
    try {
      return load(name.string());
    } catch (const ContentError& e) {
      if (mayBeMissing == MayBeMissing::Yes && content_.noteMissingAsset(where() + e.what())) return nullptr;
      error(e.what());
    }
  }

  static bool isRelative(const std::string& text) { return text == "." || text.rfind("./", 0) == 0; }

  GameObject* resolve(const std::string& text) {
    if (text == ".") return currentObject_;
    if (text.rfind("./", 0) == 0) return currentObject_ ? currentObject_->findPath(text.substr(2)) : nullptr;
    return resolveInFile(text);
  }

  /// An "#id" or "Root/Child" reference, in this file, else in the files instancing it.
  GameObject* resolveInFile(const std::string& text) {
    GameObject* found = nullptr;
    if (text[0] == '#') {
      auto it = ids_.find(text.substr(1));
      if (it != ids_.end()) found = it->second;
    } else {
      auto slash = text.find('/');
      std::string rootName = text.substr(0, slash);
      for (auto& [name, root] : rootNames_)
        if (name == rootName) found = slash == std::string::npos ? root : root->findPath(text.substr(slash + 1));
    }
    return found || !outer_ ? found : outer_->resolveInFile(text);
  }

  /// A template copied on its own cannot see the file that will instance it.
  bool leavesOuterReferenceEmpty(const std::string& text) const {
    const Builder* outermost = this;
    while (outermost->outer_) outermost = outermost->outer_;
    if (outermost->kind_ != Kind::Template || isRelative(text)) return false;
    if (text[0] == '#') return true;
    const auto& roots = outermost->rootNames_;
    return !roots.empty() && roots.front().first != text.substr(0, text.find('/'));
  }

  /// A template instance among this file's objects: built now, its fields read with this file's
  /// (so its outward references find objects this file has not built yet).
  std::unique_ptr<GameObject> buildInstance(const ObjectTemplate& source) {
    for (const Builder* b = this; b; b = b->outer_)
      if (&b->doc_ == &source.document()) error("template '" + source.name() + "' refers back to itself");
    auto inner = std::make_unique<Builder>(content_, engine_, source.document(), Kind::Template, this);
    std::unique_ptr<GameObject> copy;
    try {
      copy = inner->buildRoot(*inner->root().member("object"));
    } catch (const ContentError& e) {
      error(e.what());  // says where the instance stands, before what is wrong inside it
    }
    instances_.push_back(std::move(inner));
    return copy;
  }

  std::unique_ptr<GameObject> buildRoot(const DataNode& node) {
    auto root = build(node, nullptr);
    rootNames_.emplace_back(root->name(), root.get());
    return root;
  }

  /// Builds the object (under `parent` when given, so paths in messages are whole).
  std::unique_ptr<GameObject> build(const DataNode& node, GameObject* parent) {
    if (node.kind() != DataNode::Kind::Object) fail("an object", node);
    if (depth_ == kMaxObjectDepth)
      error("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels of \"children\"");
    ObjectScope scope(*this);
    std::unique_ptr<GameObject> object = makeObject(node);
    GameObject* raw = object.get();
    if (parent) World::appendChild(*parent, std::move(object));
    currentObject_ = raw;
    readObjectKeys(*raw, node);
    return object;  // empty when it went under `parent`
  }

  std::unique_ptr<GameObject> makeObject(const DataNode& node) {
    for (const std::string& key : node.memberNames())
      if (!kObjectKeys.count(key))
        error("unknown object key '" + key +
              "' (keys: name, id, tag, active, position, rotation, scale, template, components, children)");
    if (const DataNode* templateName = node.member("template")) {
      FieldScope scope(*this, "template");
      std::shared_ptr<const ObjectTemplate> source =
          asset<ObjectTemplate>(*templateName, "a template name", MayBeMissing::No,
                                [&](const std::string& n) { return content_.templateToInstance(n); });
      if (!source) error("\"template\" needs a template name");
      return buildInstance(*source);
    }
    return std::make_unique<GameObject>(engine_, "GameObject");
  }

  void readObjectKeys(GameObject& object, const DataNode& node) {
    if (const DataNode* n = node.member("name")) {
      FieldScope scope(*this, "name");
      std::string name;
      Codec<std::string>::read(*n, name, *this);
      if (name.empty() || name.find('/') != std::string::npos) error("a name must be non-empty and have no '/'");
      object.setName(name);
    }
    if (const DataNode* n = node.member("id")) {
      FieldScope scope(*this, "id");
      std::string id;
      Codec<std::string>::read(*n, id, *this);
      if (!ids_.emplace(id, &object).second) error("the id '" + id + "' is used twice");
    }
    if (const DataNode* n = node.member("tag")) {
      FieldScope scope(*this, "tag");
      std::string tag;
      Codec<std::string>::read(*n, tag, *this);
      object.setTag(tag);
    }
    if (const DataNode* n = node.member("active")) {
      FieldScope scope(*this, "active");
      bool active = true;
      Codec<bool>::read(*n, active, *this);
      object.setActive(active);
    }
    Transform& t = object.transform();
    readValue(node, "position", t.localPosition);
    readValue(node, "rotation", t.localRotation);
    readValue(node, "scale", t.localScale);
    if (const DataNode* list = node.member("components")) readComponents(object, *list, node.member("template"));
    if (const DataNode* list = node.member("children")) {
      FieldScope scope(*this, "children");
      if (list->kind() != DataNode::Kind::Array) fail("a list of objects", *list);
      for (std::size_t i = 0; i < list->size(); ++i) build(list->at(i), &object);
    }
    std::vector<GameObject*> children;
    for (std::size_t i = 0; i < object.childCount(); ++i) children.push_back(object.child(i));
    requireDistinctNames(children, "children");
  }

  /// A path names one object: siblings, from the file or from a template, need names of their own.
  void requireDistinctNames(const std::vector<GameObject*>& siblings, const char* what) {
    std::set<std::string, std::less<>> names;
    for (GameObject* sibling : siblings)
      if (!names.insert(sibling->name()).second)
        error(std::string("two ") + what + " are named '" + sibling->name() + "'");
  }

  template <class T>
  void readValue(const DataNode& node, const char* key, T& out) {
    if (const DataNode* n = node.member(key)) {
      FieldScope scope(*this, key);
      Codec<T>::read(*n, out, *this);
    }
  }

  /// On a template instance, an entry whose type the copy's root already has sets fields of that
  /// component (an override: the instance's references resolve in the instancing file); any other
  /// entry is appended.
  void readComponents(GameObject& object, const DataNode& list, bool isInstance) {
    if (list.kind() != DataNode::Kind::Array) {
      FieldScope scope(*this, "components");
      fail("a list of components", list);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      const DataNode& entry = list.at(i);
      const DataNode* typeName = entry.member("type");
      if (entry.kind() != DataNode::Kind::Object || !typeName || typeName->kind() != DataNode::Kind::String) {
        FieldScope scope(*this, "components[" + std::to_string(i) + "]");
        error("a component needs \"type\" with its type name");
      }
      const TypeInfo* type = TypeRegistry::instance().find(typeName->string());
      if (!type || !type->create) {
        FieldScope scope(*this, "components[" + std::to_string(i) + "]");
        error("unknown component type '" + typeName->string() + "'");
      }
      Component* component = isInstance ? object.getComponent(*type) : nullptr;
      if (!component) component = object.attach(type->create());
      pending_.push_back({component, &object, &entry});
    }
  }

  /// Instances first, so an instance's own entries (overrides) are read after its template's.
  void applyPending() {
    for (auto& instance : instances_) instance->applyPending();
    for (const Pending& p : pending_) {
      currentObject_ = p.object;
      currentComponent_ = p.component->type().name;
      readComponentFields(*p.component, *p.node);
    }
    currentObject_ = nullptr;
    currentComponent_.clear();
  }

  void readComponentFields(Component& component, const DataNode& node) {
    const TypeInfo& type = component.type();
    for (const std::string& name : node.memberNames()) {
      if (name == "type") continue;
      FieldScope scope(*this, name);
      const DataNode& value = *node.member(name);
      if (name == "enabled") {
        bool enabled = true;
        Codec<bool>::read(value, enabled, *this);
        component.setEnabled(enabled);
        continue;
      }
      const FieldInfo* field = type.field(name);
      if (!field) {
        std::string known;
        for (auto& f : type.fields) known += (known.empty() ? "" : ", ") + f.name;
        error("unknown field (" + type.name + " fields: " + (known.empty() ? "none" : known) + ")");
      }
      field->read(type.self(&component), value, *this);
    }
  }

  Content& content_;
  Engine& engine_;
  const SceneDocument& doc_;
  JsonDocument::Arena arena_;
  Kind kind_;
  Builder* outer_;
  std::vector<std::unique_ptr<Builder>> instances_;
  // The names its references use: an instance renames a template's root only after it is built.
  std::vector<std::pair<std::string, GameObject*>> rootNames_;
  std::map<std::string, GameObject*> ids_;
  std::vector<Pending> pending_;
  GameObject* currentObject_ = nullptr;
  int depth_ = 0;
  std::string currentComponent_;
  std::vector<std::string> fieldPath_;
};

}  // namespace
}  // namespace fb

namespace fb {

// --- Content ------------------------------------------------------------------------------------

namespace {
/// Names come from scene data and the command line: they must not reach outside the folder.
void requirePlainName(const char* kind, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos)
    throw ContentError(std::string(kind) + " name '" + name + "' is not a plain name");
}
}  // namespace

Content::Content(Engine& engine, std::string directory) : engine_(engine), directory_(std::move(directory)) {}
Content::~Content() = default;

namespace {
/// Parsed files, shared by every engine of the process (the bot and the checker start one a
/// level): a file is parsed again only when its size or time of change differ. Builders read a
/// document through arenas of their own, so a shared one is never written.
std::shared_ptr<const SceneDocument> parsedFile(const std::string& path) {
  struct Parsed {
    std::filesystem::file_time_type changed;
    std::uintmax_t size = 0;
    std::shared_ptr<const SceneDocument> doc;
  };
  static std::mutex mutex;
  static std::map<std::string, Parsed> parsed;
  std::error_code timeError, sizeError;
  const auto changed = std::filesystem::last_write_time(path, timeError);
  const auto size = std::filesystem::file_size(path, sizeError);
  const bool stamped = !timeError && !sizeError;  // a file that cannot be stamped is parsed every time
  std::lock_guard lock(mutex);
  if (auto it = parsed.find(path); stamped && it != parsed.end() && it->second.changed == changed && it->second.size == size)
    return it->second.doc;
  auto doc = std::make_shared<SceneDocument>(path, parseJson(readTextFile(path), path));
  if (!doc->document.json().is_object()) throw ContentError(path + ": expected a JSON object at the top");
  if (stamped) parsed[path] = {changed, size, doc};
  return doc;
}
}  // namespace

std::shared_ptr<const SceneDocument> Content::document(const std::string& path) {
  if (auto it = documents_.find(path); it != documents_.end()) return it->second;
  auto doc = parsedFile(path);
  documents_[path] = doc;
  return doc;
}

std::vector<std::unique_ptr<GameObject>> Content::buildScene(const std::string& name) {
  std::string path = directory_ + "/scenes/" + name + ".json";
  requirePlainName("scene", name);
  if (!std::filesystem::exists(path)) throw ContentError(path + ": no such scene file");
  auto doc = document(path);
  Builder builder(*this, engine_, *doc, Builder::Kind::Scene);
  const DataNode& root = builder.root();
  for (const std::string& key : root.memberNames())
    if (key != "objects") throw ContentError(path + ": unknown top-level key '" + key + "' (a scene has \"objects\")");
  const DataNode* objects = root.member("objects");
  if (!objects) throw ContentError(path + ": a scene needs \"objects\"");
  return builder.buildAll(*objects);
}

std::unique_ptr<GameObject> Content::buildTemplate(const ObjectTemplate& source) {
  Builder builder(*this, engine_, source.document(), Builder::Kind::Template);
  return builder.buildOne(*builder.root().member("object"));
}

std::shared_ptr<const ObjectTemplate> Content::objectTemplate(const std::string& name) {
  std::shared_ptr<const ObjectTemplate> source = templateToInstance(name);
  if (checked_.count(name)) return source;
  templates_[name] = nullptr;  // marks it as being checked, to catch loops
  try {
    buildTemplate(*source);  // checks it whole once; the copy is thrown away
  } catch (...) {
    templates_.erase(name);
    throw;
  }
  templates_[name] = source;
  checked_.insert(name);
  return source;
}

std::shared_ptr<const ObjectTemplate> Content::templateToInstance(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) {
    if (!it->second) throw ContentError("template '" + name + "' refers back to itself");
    return it->second;
  }
  std::string path = directory_ + "/templates/" + name + ".json";
  requirePlainName("template", name);
  if (!std::filesystem::exists(path)) throw ContentError(path + ": no such template file");
  auto doc = document(path);
  JsonDocument::Arena arena;
  const DataNode& root = doc->document.root(arena);
  for (const std::string& key : root.memberNames())
    if (key != "object") throw ContentError(path + ": unknown top-level key '" + key + "' (a template has \"object\")");
  if (!root.member("object")) throw ContentError(path + ": a template needs \"object\"");
  auto source = std::make_shared<ObjectTemplate>(name, doc);
  templates_[name] = source;
  return source;
}

std::shared_ptr<const Sprite> Content::sprite(const std::string& name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  requirePlainName("sprite", name);
  auto sprite = loadSprite(directory_ + "/sprites/" + name + ".png", name);
  sprites_[name] = sprite;
  return sprite;
}

std::shared_ptr<const AudioClip> Content::audioClip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  requirePlainName("sound", name);
  std::string path = directory_ + "/sounds/" + name + ".wav";
  std::string error;
  std::shared_ptr<AudioClip> clip = loadWav(path, error);
  if (!clip) throw ContentError(error);
  clip->name = name;
  clips_[name] = clip;
  return clip;
}

std::vector<std::string> Content::fileNames(const char* folder) const {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const fs::path dir = fs::path(directory_) / folder;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return names;
  for (auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Content::noteMissingAsset(const std::string& line) {
  if (!missingAssets_) return false;
  if (std::find(missingAssets_->begin(), missingAssets_->end(), line) == missingAssets_->end())
    missingAssets_->push_back(line);
  return true;
}

std::vector<std::string> Content::checkAll(const SceneVisitor& visit) {
  std::vector<std::string> problems;
  struct Collecting {
    Content& content;
    ~Collecting() { content.missingAssets_ = nullptr; }
  } collecting{*this};
  missingAssets_ = &problems;
  for (const std::string& name : fileNames("templates")) {
    try {
      objectTemplate(name);
    } catch (const ContentError& e) {
      problems.push_back(e.what());
    }
  }
  for (const std::string& name : fileNames("scenes")) {
    try {
      auto roots = buildScene(name);
      if (visit) visit(directory_ + "/scenes/" + name + ".json", roots);
    } catch (const ContentError& e) {
      problems.push_back(e.what());
    }
  }
  return problems;
}

std::shared_ptr<const Sprite> loadSprite(const std::string& path, const std::string& name) {
  int w = 0, h = 0, channels = 0;
  if (!stbi_info(path.c_str(), &w, &h, &channels))
    throw ContentError(path + ": cannot load the image (" + stbi_failure_reason() + ")");
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->width = w;
  sprite->height = h;
  sprite->file = path;
  return sprite;
}

}  // namespace fb
