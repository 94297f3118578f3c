// The in-memory store backend: a sorted map that lives as long as the backend.
#include <map>
#include <string>
#include <utility>

#include "platform/store.hpp"

namespace fb {
namespace {

// Does not override readAll(), so the front asks for each key on its first use and caches the
// answer.
class MemoryBackend final : public StoreBackend {
 public:
  explicit MemoryBackend(std::string cannotKeep) : cannotKeep_(std::move(cannotKeep)) {}

  StoredRead read(std::string_view key) const override {
    auto found = values_.find(key);
    // An empty result has neither value nor problem, which the front takes as absent rather than
    // damaged.
    if (found == values_.end()) return {};
    return {found->second, {}};
  }

  std::string write(std::string_view key, const StoredValue& value) override {
    // Replaces the kind along with the value, so a key can change from integer to float.
    values_.insert_or_assign(std::string(key), value);
    return {};
  }

  std::string remove(std::string_view key) override {
    // Deleting an absent key counts as success.
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
    return {};
  }

  std::string location() const override { return "memory"; }
  // A reason here does not block write(): values still go into the map, and the front uses the
  // text to report that progress is not saved.
  std::string cannotKeepWrites() const override { return cannotKeep_; }

 private:
  std::string cannotKeep_;
  std::map<std::string, StoredValue, std::less<>> values_;
};

}  // namespace

std::unique_ptr<StoreBackend> makeMemoryBackend(std::string cannotKeepWrites) {
  return std::make_unique<MemoryBackend>(std::move(cannotKeepWrites));
}

}  // namespace fb
