#pragma once
// Declaring what scene data may set on a component, and what it may call.
//
// Each component class names its fields and bindable operations once, by member:
//
//   class LevelHandler : public fb::Component {
//     FB_COMPONENT(LevelHandler)
//    public:
//     static void describe(fb::TypeBuilder<LevelHandler>& t) {
//       t.FB_FIELD(taskList).FB_FIELD(arrayIndex);
//       t.FB_OP(GotoNextPoint);
//     }
//   };
//   FB_REGISTER_COMPONENT(LevelHandler)   // in the .cpp
//
// Scene data uses the members' names. Only a member whose scene-data name differs is declared
// with both: t.field("fillAmount", &Image::fillAmount_). Plain records (a struct with
// FB_RECORD(Name) and a static `describe(fb::RecordBuilder<Name>&)`) nest inside fields; enums
// read by name or number once they have an fb::EnumInfo specialisation (FB_ENUM).
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/data.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace fb {

struct Sprite;
struct AudioClip;
class ObjectTemplate;

// ---------------------------------------------------------------------------------------------
// Loading context: what a field reader may ask of the loader.

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Resolves a reference; nullptr for an empty reference (null or ""), fails when the reference
  /// names nothing.
  virtual GameObject* object(const DataNode& ref) = 0;
  virtual Component* component(const DataNode& ref, const TypeInfo& type) = 0;
  virtual std::shared_ptr<const Sprite> sprite(const DataNode& name) = 0;
  virtual std::shared_ptr<const AudioClip> audioClip(const DataNode& name) = 0;
  virtual std::shared_ptr<const ObjectTemplate> objectTemplate(const DataNode& name) = 0;
  /// "expected <expected>, got <value>" at the current place.
  [[noreturn]] virtual void fail(const std::string& expected, const DataNode& got) = 0;
  /// Any other problem at the current place.
  [[noreturn]] virtual void error(const std::string& message) = 0;
  /// The sub-field being read, for messages ("currentTask[2].nextPointDelay").
  virtual void pushField(std::string part) = 0;
  virtual void popField() = 0;
};

struct FieldScope {
  FieldScope(LoadContext& c, std::string part) : ctx(c) { ctx.pushField(std::move(part)); }
  ~FieldScope() { ctx.popField(); }
  LoadContext& ctx;
};

// ---------------------------------------------------------------------------------------------
// Enums

template <class E>
struct EnumInfo;  // specialise with: static constexpr std::pair<const char*, int> values[] = {...};

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires { EnumInfo<E>::values; };

template <DescribedEnum E>
const char* enumName(E value) {
  for (auto& [name, number] : EnumInfo<E>::values)
    if (number == static_cast<int>(value)) return name;
  return nullptr;
}

#define FB_ENUM_VALUE(Enum, Name) std::pair<const char*, int>{#Name, static_cast<int>(Enum::Name)}

// ---------------------------------------------------------------------------------------------
// Bindable operations and the events that call them

using Argument = std::variant<std::monostate, int, float, std::string, bool>;
enum class ArgKind { None, Int, Float, String, Bool };

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Argument&)> invoke;
};

/// A call authored in scene data: an operation of a component, with a fixed argument, or for
/// events that carry a value (slider changes), the event's value when no argument is given.
struct PersistentCall {
  Ref<Component> target;
  const OperationInfo* operation = nullptr;
  Argument argument;
  bool useEventValue = false;
};

/// A list of authored calls followed by the listeners code added at run time.
class Event {
 public:
  using Listener = std::function<void()>;
  void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  /// Removes the listeners code added; the calls authored in scene data stay.
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  void invoke(std::optional<float> value = {}) const;
  std::vector<PersistentCall> calls;

 private:
  std::vector<Listener> listeners_;
};

// ---------------------------------------------------------------------------------------------
// Field codecs: read authored data into a value, write a value for dumps.

template <class T, class Enable = void>
struct Codec;

template <class T>
concept DescribedRecord = requires(T& t) { T::describe; };

template <class T>
concept ComponentType = std::is_base_of_v<Component, T>;

void writeRef(DataWriter& out, const GameObject* object);

template <>
struct Codec<bool> {
  static void read(const DataNode& n, bool& v, LoadContext& c) {
    if (n.kind() != DataNode::Kind::Bool) c.fail("true or false", n);
    v = n.boolean();
  }
  static void write(const bool& v, DataWriter& w) { w.value(v); }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static void read(const DataNode& n, T& v, LoadContext& c) {
    using Limits = std::numeric_limits<T>;
    // Both bounds are powers of two, which a double holds exactly whatever the width of T.
    constexpr double lowest = static_cast<double>(Limits::min());
    constexpr double beyond = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
    bool whole = n.kind() == DataNode::Kind::Number && n.isInteger();
    if (!whole || n.number() < lowest || n.number() >= beyond)
      c.fail("a whole number from " + std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()), n);
    v = static_cast<T>(n.number());
  }
  static void write(const T& v, DataWriter& w) { w.value(static_cast<std::int64_t>(v)); }
};

/// The number at `n` when it is finite and at most `largest` either way; fails otherwise.
double readNumber(const DataNode& n, double largest, LoadContext& c);

template <class T>
  requires std::is_floating_point_v<T>
struct Codec<T> {
  static void read(const DataNode& n, T& v, LoadContext& c) {
    v = static_cast<T>(readNumber(n, static_cast<double>(std::numeric_limits<T>::max()), c));
  }
  static void write(const T& v, DataWriter& w) { w.value(static_cast<double>(v)); }
};

template <>
struct Codec<std::string> {
  static void read(const DataNode& n, std::string& v, LoadContext& c) {
    if (n.kind() != DataNode::Kind::String) c.fail("a text", n);
    v = n.string();
  }
  static void write(const std::string& v, DataWriter& w) { w.value(v); }
};

template <DescribedEnum E>
struct Codec<E> {
  static void read(const DataNode& n, E& v, LoadContext& c) {
    for (auto& [name, number] : EnumInfo<E>::values) {
      bool match = (n.kind() == DataNode::Kind::String && n.string() == name) ||
                   (n.kind() == DataNode::Kind::Number && n.isInteger() && n.number() == number);
      if (match) {
        v = static_cast<E>(number);
        return;
      }
    }
    std::string names;
    for (auto& [name, number] : EnumInfo<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
    c.fail("one of " + names, n);
  }
  static void write(const E& v, DataWriter& w) {
    if (const char* name = enumName(v)) w.value(name);
    else w.value(static_cast<std::int64_t>(v));
  }
};

void readFloats(const DataNode& n, float* out, std::size_t count, LoadContext& c);

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void read(const DataNode& n, V& v, LoadContext& c) { readFloats(n, &v[0], N, c); }
  static void write(const V& v, DataWriter& w) {
    w.beginArray();
    for (int i = 0; i < N; ++i) w.value(static_cast<double>(v[i]));
    w.endArray();
  }
};

/// Rotations are authored as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static void read(const DataNode& n, Quat& q, LoadContext& c);
  static void write(const Quat& q, DataWriter& w);
};

/// Colours: [r, g, b] or [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static void read(const DataNode& n, Color& v, LoadContext& c);
  static void write(const Color& v, DataWriter& w);
};

template <>
struct Codec<Ref<GameObject>> {
  static void read(const DataNode& n, Ref<GameObject>& v, LoadContext& c) { v = c.object(n); }
  static void write(const Ref<GameObject>& v, DataWriter& w) { writeRef(w, v.get()); }
};

template <ComponentType T>
struct Codec<Ref<T>> {
  static void read(const DataNode& n, Ref<T>& v, LoadContext& c) {
    v = static_cast<T*>(c.component(n, T::staticType()));
  }
  static void write(const Ref<T>& v, DataWriter& w) { writeRef(w, v ? &v->gameObject() : nullptr); }
};

template <>
struct Codec<std::shared_ptr<const Sprite>> {
  static void read(const DataNode& n, std::shared_ptr<const Sprite>& v, LoadContext& c) { v = c.sprite(n); }
  static void write(const std::shared_ptr<const Sprite>& v, DataWriter& w);
};

template <>
struct Codec<std::shared_ptr<const AudioClip>> {
  static void read(const DataNode& n, std::shared_ptr<const AudioClip>& v, LoadContext& c) { v = c.audioClip(n); }
  static void write(const std::shared_ptr<const AudioClip>& v, DataWriter& w);
};

template <>
struct Codec<std::shared_ptr<const ObjectTemplate>> {
  static void read(const DataNode& n, std::shared_ptr<const ObjectTemplate>& v, LoadContext& c) {
    v = c.objectTemplate(n);
  }
  static void write(const std::shared_ptr<const ObjectTemplate>& v, DataWriter& w);
};

template <>
struct Codec<Event> {
  static void read(const DataNode& n, Event& v, LoadContext& c);
  static void write(const Event& v, DataWriter& w);
};

template <class T>
struct Codec<std::optional<T>> {
  static void read(const DataNode& n, std::optional<T>& v, LoadContext& c) {
    if (n.isNull()) {
      v.reset();
      return;
    }
    T value{};
    Codec<T>::read(n, value, c);
    v = std::move(value);
  }
  static void write(const std::optional<T>& v, DataWriter& w) {
    if (v) Codec<T>::write(*v, w);
    else w.null();
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(const DataNode& n, std::vector<T>& v, LoadContext& c) {
    if (n.kind() != DataNode::Kind::Array) c.fail("a list", n);
    v.clear();
    v.resize(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) {
      FieldScope scope(c, "[" + std::to_string(i) + "]");
      Codec<T>::read(n.at(i), v[i], c);
    }
  }
  static void write(const std::vector<T>& v, DataWriter& w) {
    w.beginArray();
    for (const T& item : v) Codec<T>::write(item, w);
    w.endArray();
  }
};

// ---------------------------------------------------------------------------------------------
// Records and components share one way of declaring fields.

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const DataNode&, LoadContext&)> read;
  std::function<void(const void* owner, DataWriter&)> write;
};

void readFields(const std::vector<FieldInfo>& fields, void* owner, const DataNode& object,
                LoadContext& ctx, const char* what);
void writeFields(const std::vector<FieldInfo>& fields, const void* owner, DataWriter& out);

template <class C>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  template <class M, class Owner>
  RecordBuilder& field(std::string name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>, "field must be a member of the class or a base");
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const DataNode& n, LoadContext& c) {
          Codec<M>::read(n, static_cast<C*>(o)->*member, c);
        },
        [member](const void* o, DataWriter& w) { Codec<M>::write(static_cast<const C*>(o)->*member, w); }});
    return *this;
  }

 protected:
  std::vector<FieldInfo>& fields_;
};

template <class R>
const std::vector<FieldInfo>& recordFields() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> out;
    RecordBuilder<R> builder(out);
    R::describe(builder);
    return out;
  }();
  return fields;
}

template <DescribedRecord R>
  requires(!ComponentType<R>)
struct Codec<R> {
  static void read(const DataNode& n, R& v, LoadContext& c) { readFields(recordFields<R>(), &v, n, c, "a record"); }
  static void write(const R& v, DataWriter& w) { writeFields(recordFields<R>(), &v, w); }
};

/// Records shared by identity (a catalogue entry referred to from several places at run time).
template <DescribedRecord R>
struct Codec<std::shared_ptr<R>> {
  static void read(const DataNode& n, std::shared_ptr<R>& v, LoadContext& c) {
    if (n.isNull()) {
      v.reset();
      return;
    }
    v = std::make_shared<R>();
    Codec<R>::read(n, *v, c);
  }
  static void write(const std::shared_ptr<R>& v, DataWriter& w) {
    if (v) Codec<R>::write(*v, w);
    else w.null();
  }
};

class TypeInfo {
 public:
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::function<bool(const Component&)> isInstance;
  /// The address field readers and writers expect for a component of this type (differs from
  /// the Component* when the class has more than one base).
  void* (*self)(Component*) = nullptr;
  /// Whether the class (or a base below Component) overrides onUpdate: only those go on the
  /// world's update list, which is walked every frame.
  bool updates = true;
  const void* object(const Component* c) const { return self(const_cast<Component*>(c)); }

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
};

template <class C>
class TypeBuilder : public RecordBuilder<C> {
 public:
  explicit TypeBuilder(TypeInfo& info) : RecordBuilder<C>(info.fields), info_(info) {}

  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)()) {
    add(std::move(name), ArgKind::None, [fn](C& c, const Argument&) { (c.*fn)(); });
    return *this;
  }
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)(int)) {
    add(std::move(name), ArgKind::Int, [fn](C& c, const Argument& a) { (c.*fn)(std::get<int>(a)); });
    return *this;
  }
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)(float)) {
    add(std::move(name), ArgKind::Float, [fn](C& c, const Argument& a) { (c.*fn)(std::get<float>(a)); });
    return *this;
  }
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)(bool)) {
    add(std::move(name), ArgKind::Bool, [fn](C& c, const Argument& a) { (c.*fn)(std::get<bool>(a)); });
    return *this;
  }
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)(std::string)) {
    add(std::move(name), ArgKind::String, [fn](C& c, const Argument& a) { (c.*fn)(std::get<std::string>(a)); });
    return *this;
  }
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)(const std::string&)) {
    add(std::move(name), ArgKind::String, [fn](C& c, const Argument& a) { (c.*fn)(std::get<std::string>(a)); });
    return *this;
  }

 private:
  void add(std::string name, ArgKind kind, std::function<void(C&, const Argument&)> call) {
    info_.operations.push_back(OperationInfo{std::move(name), kind, [call](Component& c, const Argument& a) {
                                               call(static_cast<C&>(c), a);
                                             }});
  }
  TypeInfo& info_;
};

/// Every component type, by name.
class TypeRegistry {
 public:
  static TypeRegistry& instance();
  void add(const TypeInfo& info);
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

template <class C>
TypeInfo makeTypeInfo(const char* name) {
  TypeInfo info;
  info.name = name;
  if constexpr (!std::is_abstract_v<C>) info.create = [] { return std::unique_ptr<Component>(new C()); };
  info.isInstance = [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; };
  info.self = [](Component* c) -> void* { return static_cast<C*>(c); };
  info.updates = !std::is_same_v<decltype(&C::onUpdate), void (Component::*)()>;
  TypeBuilder<C> builder(info);
  C::describe(builder);
  return info;
}

}  // namespace fb

#define FB_COMPONENT(Class)                                              \
 public:                                                                 \
  using Self = Class;                                                    \
  static const ::fb::TypeInfo& staticType();                             \
  const ::fb::TypeInfo& type() const override { return staticType(); }   \
                                                                         \
 private:

/// What FB_COMPONENT does for FB_FIELD in a component, for a plain record.
#define FB_RECORD(Record) using Self = Record;

/// A field or bindable operation under the member's own name: `t.FB_FIELD(arrayIndex)` is
/// `t.field("arrayIndex", &Self::arrayIndex)`. The two-argument forms remain for a member whose
/// scene-data name differs.
#define FB_FIELD(member) field(#member, &Self::member)
#define FB_OP(member) op(#member, &Self::member)

#define FB_REGISTER_COMPONENT(Class)                                                      \
  const ::fb::TypeInfo& Class::staticType() {                                             \
    static const ::fb::TypeInfo info = ::fb::makeTypeInfo<Class>(#Class);                 \
    return info;                                                                          \
  }                                                                                       \
  namespace {                                                                             \
  const bool fbRegistered_##Class = (::fb::TypeRegistry::instance().add(Class::staticType()), true); \
  }

#define FB_ENUM(Enum, ...)                                                               \
  template <>                                                                            \
  struct fb::EnumInfo<Enum> {                                                            \
    static constexpr std::pair<const char*, int> values[] = {__VA_ARGS__};               \
  };
