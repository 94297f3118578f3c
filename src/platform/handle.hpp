#pragma once
// Handles to engine objects that may be destroyed.
//
// Each world has its own slot table. A GameObject registers in its world's table when it is made,
// a Component when it is attached to an object. A Ref<T> remembers the table, the slot index and
// the slot's generation; when the object is destroyed the generation moves on, so every Ref to it
// reads as empty from then on instead of dangling. A Ref never resolves in another world's table.
//
// Reading a Ref:
//   - `get()` and `if (ref)` are the test: null / false when the Ref is empty or its object is gone.
//     A missing reference is skipped by testing first.
//   - `->` and `*` require a live object. On an empty or dead Ref they stop the program (in every
//     build type) with a message naming the type: that is a bug in the calling code.
// Converting:
//   - Ref<Derived> to Ref<Base> is implicit.
//   - Ref<Base> to Ref<Derived> must be written out (`Ref<Button>(ref)`) and is checked: when the
//     object is not a Derived, the result is empty.
//
// Tables are never freed: when a world ends, its table empties every slot (generations move on)
// and waits for the next world. So a Ref that outlives its world (a static one) reads as empty.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace fb {

class Object;
class GameObject;

class ObjectTable {
 public:
  struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
  };

  /// A table for a new world: a fresh one, or one a finished world gave back.
  static ObjectTable& open();
  /// The world is gone: every object still registered reads as gone; the table waits for reuse.
  void close();

  Id add(Object* object);
  void remove(Id id);
  Object* resolve(Id id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  std::size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  ObjectTable() = default;
  void release(std::uint32_t index);
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

/// Base of everything a Ref can point at.
class Object {
 public:
  Object() = default;
  Object(const Object&) {}  // a copy is another object: it registers on its own
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    if (table_) table_->remove(id_);
  }
  /// Its slot in its world's table; empty (generation 0) until it has joined a world.
  ObjectTable::Id objectId() const { return id_; }

 private:
  template <class>
  friend class Ref;
  friend class GameObject;  // registers itself and the components attached to it
  void registerIn(ObjectTable& table) {
    if (table_) return;
    table_ = &table;
    id_ = table.add(this);
  }

  ObjectTable* table_ = nullptr;
  ObjectTable::Id id_;
};

/// Stops the program: `->` or `*` on a Ref that is empty (`wasSet` false) or whose object is gone.
[[noreturn]] void failDereference(const std::type_info& type, bool wasSet);

/// A reference that reads as empty once its object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, refs are assigned from raw pointers freely
    if (!object) return;
    const Object* base = object;
    table_ = base->table_;
    id_ = base->id_;
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : table_(other.table_), id_(other.id_) {}  // NOLINT: upcasts are safe
  template <class U>
    requires(!std::is_convertible_v<U*, T*> && std::is_base_of_v<U, T>)
  explicit Ref(const Ref<U>& other) : Ref(dynamic_cast<T*>(other.get())) {}

  T* get() const { return table_ ? static_cast<T*>(table_->resolve(id_)) : nullptr; }
  T* operator->() const { return live(); }
  T& operator*() const { return *live(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { *this = Ref(); }

 private:
  T* live() const {
    T* object = get();
    if (!object) [[unlikely]]
      failDereference(typeid(T), table_ != nullptr);
    return object;
  }

  template <class>
  friend class Ref;
  ObjectTable* table_ = nullptr;
  ObjectTable::Id id_;
};

}  // namespace fb
