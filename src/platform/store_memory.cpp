// The in-memory store backend: a sorted map that lives as long as the backend.
#include <map>

#include "platform/store.hpp"

namespace fb {
namespace {

class MemoryBackend final : public StoreBackend {
 public:
  StoredRead read(std::string_view key) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return {};
    return {found->second, {}};
  }

  void write(std::string_view key, const StoredValue& value) override {
    values_.insert_or_assign(std::string(key), value);
  }

  void remove(std::string_view key) override {
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
  }

  std::string location() const override { return "memory"; }

 private:
  std::map<std::string, StoredValue, std::less<>> values_;
};

}  // namespace

std::unique_ptr<StoreBackend> makeMemoryBackend() { return std::make_unique<MemoryBackend>(); }

}  // namespace fb
