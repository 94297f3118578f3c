#include "platform/handle.hpp"

namespace fb {

ObjectTable& ObjectTable::table() {
  static ObjectTable instance;
  return instance;
}

ObjectTable::Id ObjectTable::add(Object* object) {
  auto& t = table();
  std::uint32_t index;
  if (!t.free_.empty()) {
    index = t.free_.back();
    t.free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots_.size());
    t.slots_.emplace_back();
  }
  t.slots_[index].object = object;
  return {index, t.slots_[index].generation};
}

void ObjectTable::remove(Id id) {
  auto& t = table();
  if (id.index >= t.slots_.size() || t.slots_[id.index].generation != id.generation) return;
  Slot& slot = t.slots_[id.index];
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  t.free_.push_back(id.index);
}

std::size_t ObjectTable::liveCount() {
  auto& t = table();
  return t.slots_.size() - t.free_.size();
}

}  // namespace fb
