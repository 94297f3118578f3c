#pragma once
// Handles to engine objects that may be destroyed.
//
// Every GameObject and Component registers in one slot table. A Ref<T> remembers the slot index
// and the slot's generation; when the object is destroyed the generation moves on, so every Ref
// to it reads as empty from then on instead of dangling.
#include <cstdint>
#include <vector>

namespace fb {

class Object;

class ObjectTable {
 public:
  struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
  };

  static Id add(Object* object);
  static void remove(Id id);
  static Object* resolve(Id id) {
    auto& slots = table().slots_;
    if (id.generation == 0 || id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static std::size_t liveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  static ObjectTable& table();
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

/// Base of everything a Ref can point at.
class Object {
 public:
  Object() : id_(ObjectTable::add(this)) {}
  Object(const Object&) : id_(ObjectTable::add(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { ObjectTable::remove(id_); }
  ObjectTable::Id objectId() const { return id_; }

 private:
  ObjectTable::Id id_;
};

/// A reference that reads as empty once its object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, refs are assigned from raw pointers freely
    if (object) id_ = static_cast<const Object*>(object)->objectId();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return static_cast<T*>(ObjectTable::resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { id_ = {}; }

 private:
  ObjectTable::Id id_;
};

}  // namespace fb
