/*
 * Moves authored scene data into the fields of components and records, and writes those fields out
 * for dumps. readFields matches the members of a data object to declared fields by name, and each
 * field's reader passes the value on to the codec for its type. Problems go to LoadContext, whose
 * fail and error do not return, so the code after a check relies on it having held. FieldScope
 * keeps the place named in those messages. Event calls are resolved to a component and an
 * operation while loading, so Event::invoke looks up no names.
 */
#include "platform/reflect.hpp"

#include <cmath>

#include <fmt/format.h>

#include "platform/assets.hpp"
#include "platform/audio_device.hpp"
#include "platform/content.hpp"

namespace fb {

// --- Registry ---------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so registrations that run during static initialisation find it ready
  // whatever order the .cpp files start in.
  static TypeRegistry registry;
  return registry;
}

// Keeps the address, not a copy, so the TypeInfo must outlive the registry's use;
// FB_REGISTER_COMPONENT passes a static one. A second type with the same name replaces the first.
void TypeRegistry::add(const TypeInfo& info) { types_[info.name] = &info; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  // The map is sorted, so the types come out in name order.
  for (auto& [name, info] : types_) out.push_back(info);
  return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// --- Fields -----------------------------------------------------------------------------------

namespace {
std::string fieldNames(const std::vector<FieldInfo>& fields) {
  std::string names;
  for (auto& f : fields) names += (names.empty() ? "" : ", ") + f.name;
  return names.empty() ? "none" : names;
}
}  // namespace

// The data's members drive the loop, not the declared fields: a field the data leaves out keeps
// the value the owner already had.
void readFields(const std::vector<FieldInfo>& fields, void* owner, const DataNode& object, LoadContext& ctx,
                const char* what) {
  if (object.kind() != DataNode::Kind::Object) ctx.fail(what, object);
  for (const std::string& name : object.memberNames()) {
    const FieldInfo* field = nullptr;
    for (auto& f : fields)
      if (f.name == name) field = &f;
    // Opened before the lookup result is checked, so that the unknown-field message also names the
    // member at fault.
    FieldScope scope(ctx, name);
    if (!field) ctx.error("unknown field (known fields: " + fieldNames(fields) + ")");
    field->read(owner, *object.member(name), ctx);
  }
}

void writeFields(const std::vector<FieldInfo>& fields, const void* owner, DataWriter& out) {
  out.beginObject();
  for (auto& f : fields) {
    out.key(f.name);
    f.write(owner, out);
  }
  out.endObject();
}

double readNumber(const DataNode& n, double largest, LoadContext& c) {
  if (n.kind() != DataNode::Kind::Number) c.fail("a number", n);
  double d = n.number();
  // The finite test is needed besides the range test because comparing NaN with `largest` yields
  // false. For a float field `largest` is the greatest float, so 1e39 fails here instead of
  // overflowing in the caller's cast.
  if (!std::isfinite(d) || std::abs(d) > largest) c.fail(fmt::format("a number from {:g} to {:g}", -largest, largest), n);
  return d;
}

// The length must match exactly, and `out` must have room for `count` floats.
void readFloats(const DataNode& n, float* out, std::size_t count, LoadContext& c) {
  if (n.kind() != DataNode::Kind::Array || n.size() != count)
    c.fail("a list of " + std::to_string(count) + " numbers", n);
  for (std::size_t i = 0; i < count; ++i) {
    FieldScope scope(c, "[" + std::to_string(i) + "]");
    Codec<float>::read(n.at(i), out[i], c);
  }
}

void writeRef(DataWriter& out, const GameObject* object) {
  if (object) out.value(object->path());
  else out.null();
}

// --- Value codecs -----------------------------------------------------------------------------

void Codec<Quat>::read(const DataNode& n, Quat& q, LoadContext& c) {
  Vec3 euler;
  readFloats(n, &euler[0], 3, c);
  q = quatFromEulerDegrees(euler);
}

void Codec<Quat>::write(const Quat& q, DataWriter& w) { Codec<Vec3>::write(eulerDegreesFromQuat(q), w); }

namespace {
bool parseHexColor(const std::string& s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  // Seven characters give (7 - 1) / 2 = 3 bytes and leave alpha at 255; nine give 4. "#ff8000"
  // becomes 255, 128, 0, 255, which is about (1, 0.502, 0, 1).
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    char* end = nullptr;
    std::string byte = s.substr(1 + i * 2, 2);
    v[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
    // strtoul stops at the first character it cannot use: for "fg" `end` points at the g, not at
    // the terminator. `out` is untouched on failure.
    if (*end != '\0') return false;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}
}  // namespace

void Codec<Color>::read(const DataNode& n, Color& v, LoadContext& c) {
  const char* expected = "a colour: [r, g, b], [r, g, b, a] (0..1) or \"#rrggbb\"";
  if (n.kind() == DataNode::Kind::String) {
    if (!parseHexColor(n.string(), v)) c.fail(expected, n);
    return;
  }
  if (n.kind() != DataNode::Kind::Array || (n.size() != 3 && n.size() != 4)) c.fail(expected, n);
  // Alpha starts at 1, so a list of three numbers gives an opaque colour.
  float rgba[4] = {1, 1, 1, 1};
  readFloats(n, rgba, n.size(), c);
  v = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void Codec<Color>::write(const Color& v, DataWriter& w) {
  w.beginArray();
  for (float f : {v.r, v.g, v.b, v.a}) w.value(static_cast<double>(f));
  w.endArray();
}

void Codec<std::shared_ptr<const Sprite>>::write(const std::shared_ptr<const Sprite>& v, DataWriter& w) {
  if (v) w.value(v->name);
  else w.null();
}

void Codec<std::shared_ptr<const AudioClip>>::write(const std::shared_ptr<const AudioClip>& v, DataWriter& w) {
  if (v) w.value(v->name);
  else w.null();
}

void Codec<std::shared_ptr<const ObjectTemplate>>::write(const std::shared_ptr<const ObjectTemplate>& v,
                                                         DataWriter& w) {
  if (v) w.value(v->name());
  else w.null();
}

// --- Events -----------------------------------------------------------------------------------
// Authored as a list of calls:
//   [{"target": "Canvas/HUD", "component": "Screen_GameplayHUD", "call": "Button_PauseClicked"},
//    {"target": "Canvas/Rating", "call": "Button_StarClicked", "arg": 3}]
// "component" may be left out: the first component of the target offering the call is taken.

namespace {
Argument readArgument(const DataNode* arg, const OperationInfo& op, LoadContext& c, bool& useEventValue) {
  useEventValue = false;
  if (op.arg == ArgKind::None) {
    if (arg) c.error("'" + op.name + "' takes no argument");
    return {};
  }
  if (!arg) {
    if (op.arg == ArgKind::Float) {
      // The 0 returned with the flag is only a placeholder; Event::invoke passes the event's value
      // instead.
      useEventValue = true;  // e.g. a slider passing its new value
      return 0.0f;
    }
    c.error("'" + op.name + "' needs an argument (\"arg\")");
  }
  FieldScope scope(c, "arg");
  // The variant must hold exactly the type the operation takes, since its wrapper unpacks it with
  // std::get, which throws on any other. An "arg" of 3 is therefore stored as 3.0f for a float
  // operation and as the int 3 for an int one.
  switch (op.arg) {
    case ArgKind::Int: {
      int v = 0;
      Codec<int>::read(*arg, v, c);
      return v;
    }
    case ArgKind::Float: {
      float v = 0;
      Codec<float>::read(*arg, v, c);
      return v;
    }
    case ArgKind::String: {
      std::string v;
      Codec<std::string>::read(*arg, v, c);
      return v;
    }
    case ArgKind::Bool: {
      bool v = false;
      Codec<bool>::read(*arg, v, c);
      return v;
    }
    case ArgKind::None: break;
  }
  return {};
}

PersistentCall readCall(const DataNode& n, LoadContext& c) {
  if (n.kind() != DataNode::Kind::Object) c.fail("a call {\"target\", \"component\", \"call\", \"arg\"}", n);
  for (const std::string& key : n.memberNames())
    if (key != "target" && key != "component" && key != "call" && key != "arg")
      c.error("unknown key '" + key + "' in a call (keys: target, component, call, arg)");
  const DataNode* target = n.member("target");
  const DataNode* call = n.member("call");
  if (!target || !call || call->kind() != DataNode::Kind::String) c.error("a call needs \"target\" and \"call\"");
  GameObject* object = nullptr;
  {
    // The inner block ends the "target" scope, so later errors are reported against the call as a
    // whole.
    FieldScope scope(c, "target");
    object = c.object(*target);
    if (!object) c.error("a call needs a target object");
  }
  Component* component = nullptr;
  const OperationInfo* op = nullptr;
  if (const DataNode* typeName = n.member("component")) {
    const TypeInfo* type = typeName->kind() == DataNode::Kind::String
                               ? TypeRegistry::instance().find(typeName->string()) : nullptr;
    if (!type) c.fail("a component type name", *typeName);
    component = object->getComponent(*type);
    if (!component) c.error("object '" + object->path() + "' has no " + type->name + " component");
    op = type->operation(call->string());
  } else {
    // Component and operation are taken from the same candidate, because an operation's wrapper
    // casts the component to the class that declared it.
    for (auto& candidate : object->components()) {
      op = candidate->type().operation(call->string());
      if (op) {
        component = candidate.get();
        break;
      }
    }
  }
  // Covers both branches: a named component without this operation, and a search that found none.
  if (!op) c.error("no component of '" + object->path() + "' offers the call '" + call->string() + "'");
  PersistentCall result;
  result.target = component;
  // Points into the type's own operation list, so that list must stay unchanged while calls refer
  // to it.
  result.operation = op;
  result.argument = readArgument(n.member("arg"), *op, c, result.useEventValue);
  return result;
}
}  // namespace

void Codec<Event>::read(const DataNode& n, Event& v, LoadContext& c) {
  if (n.kind() != DataNode::Kind::Array) c.fail("a list of calls", n);
  // Only authored calls are replaced; listeners added by code stay.
  v.calls.clear();
  for (std::size_t i = 0; i < n.size(); ++i) {
    FieldScope scope(c, "[" + std::to_string(i) + "]");
    v.calls.push_back(readCall(n.at(i), c));
  }
}

// Gives a summary, not the authored list that read expects: each call shows its target's path and
// operation name, without component or argument, and listeners appear only as a count.
void Codec<Event>::write(const Event& v, DataWriter& w) {
  w.beginObject();
  w.key("calls");
  w.beginArray();
  for (const PersistentCall& call : v.calls) {
    w.beginObject();
    w.key("target");
    writeRef(w, call.target ? &call.target->gameObject() : nullptr);
    w.key("call");
    w.value(call.operation ? call.operation->name : std::string());
    w.endObject();
  }
  w.endArray();
  w.key("listeners");
  w.value(static_cast<std::int64_t>(v.listenerCount()));
  w.endObject();
}

// Authored calls run first, in order, then the listeners. The listener list is copied after the
// authored calls, so a listener added by one of them still runs this time, while changes made by a
// listener count from the next invoke.
void Event::invoke(std::optional<float> value) const {
  for (const PersistentCall& call : calls) {
    Component* target = call.target.get();
    if (!target || !call.operation) continue;
    // The flag is set only for float operations, so a float is the right alternative here. A
    // slider raising 0.7 passes 0.7; an event raised without a value passes 0.
    if (call.useEventValue) call.operation->invoke(*target, Argument(value.value_or(0.0f)));
    else call.operation->invoke(*target, call.argument);
  }
  std::vector<Listener> listeners = listeners_;  // a listener may change the list
  for (auto& listener : listeners) listener();
}

}  // namespace fb
