/*
 * Lends out object slots and tells old ids from new ones. add() pairs a slot index with the slot's
 * generation, and release() moves the generation on before the index goes back to the free list,
 * so resolve() turns down ids from an earlier use. close() releases what is still registered and
 * parks the table, which open() later hands out with its generations kept.
 */
#include "platform/handle.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/misuse.hpp"

namespace fb {

namespace {
// Closed tables waiting for a new world. They are never freed, so no Ref's table pointer dangles.
std::vector<ObjectTable*>& closedTables() {
  static auto* tables = new std::vector<ObjectTable*>();  // lives as long as the process
  return *tables;
}

std::string readableName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? name.get() : type.name();
}
}  // namespace

ObjectTable& ObjectTable::open() {
  auto& closed = closedTables();
  if (closed.empty()) return *new ObjectTable();
  ObjectTable* table = closed.back();
  closed.pop_back();
  return *table;
}

void ObjectTable::close() {
  // Empty slots are skipped because their index is already in free_; a second entry would let
  // add() give one slot to two objects.
  for (std::uint32_t index = 0; index < slots_.size(); ++index)
    if (slots_[index].object) release(index);
  closedTables().push_back(this);
}

ObjectTable::Id ObjectTable::add(Object* object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void ObjectTable::remove(Id id) {
  // An id already released, here or by close(), no longer resolves, so removing it again does
  // nothing.
  if (resolve(id)) release(id.index);
}

void ObjectTable::release(std::uint32_t index) {
  Slot& slot = slots_[index];
  slot.object = nullptr;
  // When the counter wraps it skips 0, the generation of an unset Id.
  if (++slot.generation == 0) slot.generation = 1;
  free_.push_back(index);
}

void failDereference(const std::type_info& type, bool wasSet) {
  std::string ref = "Ref<" + readableName(type) + ">";
  engineMisuse(ref + (wasSet ? " used with '->' or '*' after its object was destroyed"
                             : " used with '->' or '*' while empty (never assigned, or reset)") +
               ". Test it first with `if (ref)` or `ref.get()` and skip the work when the object is missing.");
}

}  // namespace fb
