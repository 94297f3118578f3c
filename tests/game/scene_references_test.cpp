// The shipped scenes set every reference the game reads from scene data without a fallback: a
// missing one would only show when a player reached the step that needs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data.hpp"
#include "platform/reflect.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "support/engine_fixture.hpp"

namespace {

using nlohmann::json;

/// A component's fields as JSON, written by the engine's own field writers.
class JsonCapture final : public fb::DataWriter {
 public:
  // Stays null until the first value or container arrives. The outermost container lives here, and
  // the open ones on the stack point into it.
  json result;
  void beginObject() override { open(json::object()); }
  void beginArray() override { open(json::array()); }
  void endObject() override { close(); }
  void endArray() override { close(); }
  void key(std::string_view name) override { key_ = std::string(name); }
  void null() override { put(nullptr); }
  void value(bool b) override { put(b); }
  void value(double d) override { put(d); }
  void value(std::int64_t i) override { put(i); }
  void value(std::string_view s) override { put(std::string(s)); }

 private:
  // An array takes the value at its end, an object takes it under the last key given, so `key()`
  // has to come before each value of an object. With nothing open, the value becomes the whole
  // result.
  void put(json v) {
    if (stack_.empty()) result = std::move(v);
    else if (stack_.back()->is_array()) stack_.back()->push_back(std::move(v));
    else (*stack_.back())[key_] = std::move(v);
  }
  // Stores the empty container in its parent first and then takes the address of the stored copy,
  // so that later writes land in the tree itself. `key_` still holds the container's own name at
  // this point; keys inside it overwrite that afterwards.
  void open(json v) {
    put(std::move(v));
    json* at = stack_.empty() ? &result : stack_.back()->is_array() ? &stack_.back()->back() : &(*stack_.back())[key_];
    stack_.push_back(at);
  }
  // Each end call must match an earlier begin call: popping an empty vector is undefined.
  void close() { stack_.pop_back(); }
  // The open containers, innermost last. The pointers stay valid because just the innermost one
  // grows: an array gets no new element, and so cannot move its elements, while one of them is
  // still open.
  std::vector<json*> stack_;
  std::string key_;
};

json fieldsOf(const fb::Component& c) {
  JsonCapture out;
  fb::writeFields(c.type().fields, c.type().object(&c), out);
  return out.result;
}

// Null and the empty string count as unset. False, zero and an empty array count as set, which is
// why lists get their own check in `collectProblems`.
bool unset(const json& v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); }

// The object itself counts too. The search goes depth first, ends at the first match and does not
// ask whether an object is active.
bool hasTagBelow(const fb::GameObject& o, const std::string& tag) {
  if (o.compareTag(tag)) return true;
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (hasTagBelow(*o.child(i), tag)) return true;
  return false;
}

/// The fields a component needs, given its values and its object.
using Required = std::function<std::vector<std::string>(const json& fields, const fb::GameObject& object)>;

std::vector<std::string> always(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// Keyed by the component's reflected type name, which must match exactly. A component type without
// a row has no required fields here.
const std::vector<std::pair<std::string, Required>>& requiredFields() {
  static const std::vector<std::pair<std::string, Required>> table = {
      {"GameManager", [](const json&, const fb::GameObject&) {
         return always({"mainPlayer", "thirdPersonCamera", "camera_Moving", "confitiParticle", "parent_HandButton",
                        "mainHud", "repairingHud", "canvasRig", "instructionText", "button_Hand"});
       }},
      {"LevelHandler", [](const json&, const fb::GameObject& level) {
         // The two further positions are asked for according to what the level holds: one with a
         // DropItem but no PickItem needs `playerPosition` and `itemPosition`.
         std::vector<std::string> need = {"playerPosition"};
         if (hasTagBelow(level, "PickItem")) need.push_back("playerParentPosition");
         if (hasTagBelow(level, "DropItem")) need.push_back("itemPosition");
         return need;
       }},
      {"PlayerHandItemMovement", [](const json&, const fb::GameObject&) { return always({"cameraLerpPos"}); }},
      {"DragObject", [](const json& f, const fb::GameObject&) {
         // A missing key reads as the empty string, matches no named kind and falls through to the
         // last return.
         const std::string kind = f.value("currentDragObject", "");
         if (kind == "AirBlower") return always({"image_AirBlowerProgress", "text_Percentage", "blowerParticle"});
         if (kind == "CPURepairFan") return always({"transform_LerpTarget", "text_Instruction"});
         // The type is spelled out because a lambda's return type is deduced, and bare braces
         // would give it nothing to deduce from.
         if (kind == "HardDrive") return std::vector<std::string>{};
         return always({"transform_LerpTarget"});
       }},
      {"Installation", [](const json&, const fb::GameObject&) { return always({"image_FillBar", "text_Percentage"}); }},
      {"Bootable", [](const json&, const fb::GameObject&) {
         return always({"image_FillBar", "text_Percentage", "LCD", "text_Installation"});
       }},
      {"ExtractingFile", [](const json&, const fb::GameObject&) {
         return always({"image_FillBar", "text_Percentage", "text_Status"});
       }},
      {"AndroidAppIInstallation", [](const json&, const fb::GameObject&) {
         return always({"image_InstallationFillBar", "gameObject_AppIcon"});
       }},
      {"ThirdPersonCamera", [](const json&, const fb::GameObject&) { return always({"target"}); }},
  };
  return table;
}

// Appends to the caller's list, parents before children, and also walks inactive objects, so
// screens that start hidden are covered.
void collectProblems(const fb::GameObject& o, std::vector<std::string>& problems) {
  for (const auto& component : o.components()) {
    const std::string& type = component->type().name;
    const json fields = fieldsOf(*component);
    for (const auto& [name, required] : requiredFields()) {
      if (name != type) continue;
      for (const std::string& field : required(fields, o))
        if (!fields.contains(field) || unset(fields[field])) problems.push_back(o.path() + ": " + type + "." + field);
    }
    if (type == "GameManager")
      for (const char* list : {"swipeButtons", "swipeButtonParents"}) {
        // A list left null has size 0 and so fails the count as well.
        const json& entries = fields[list];
        if (entries.size() != 4) problems.push_back(o.path() + ": GameManager." + list + " needs one entry per swipe type");
        for (const json& e : entries)
          if (unset(e)) problems.push_back(o.path() + ": GameManager." + list + " has an empty entry");
      }
    if (type == "LevelHandler")
      for (std::size_t i = 0; i < fields["currentTask"].size(); ++i) {
        const json& task = fields["currentTask"][i];
        const std::string where = o.path() + ": task " + std::to_string(i) + ": ";
        if (unset(task["taskObject"])) problems.push_back(where + "taskObject");
        // The camera points matter just for a task that moves the camera; an absent flag reads as
        // false.
        if (task.value("canMoveCamera", false))
          for (const char* point : {"cameraLerpTarget", "cameraRotationTarget"})
            if (unset(task[point])) problems.push_back(where + point);
      }
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) collectProblems(*o.child(i), problems);
}

class SceneReferencesTest : public fb::test::EngineTest {};

TEST_F(SceneReferencesTest, EveryShippedSceneSetsEveryRequiredReference) {
  const std::string content = fixturesDir() + "/../../content";
  for (const char* scene : {"MainMenu", "GamePlay"}) {
    SCOPED_TRACE(scene);
    restart(content, nullptr, fb::loadGameSettings(content + "/settings.json"));
    loadFixtureScene(scene);
    std::vector<std::string> problems;
    for (const auto& root : world().roots()) collectProblems(*root, problems);
    // `ADD_FAILURE` does not end the test, so one run names each missing reference of both scenes.
    for (const std::string& p : problems) ADD_FAILURE() << p << " is not set";
  }
}

}  // namespace
