#pragma once
// Store backends that fail as disks do, for tests of what the store and the game do then.
#include <memory>
#include <string>
#include <string_view>

#include "platform/store.hpp"

namespace fb::test {

inline constexpr const char* kDiskFull = "database or disk is full";

/// Memory that refuses every write while `full` is set, as a full disk would.
class FillableBackend final : public StoreBackend {
 public:
  explicit FillableBackend(const bool& full) : full_(full) {}
  StoredRead read(std::string_view key) const override { return kept_->read(key); }
  std::string write(std::string_view key, const StoredValue& value) override {
    return full_ ? kDiskFull : kept_->write(key, value);
  }
  std::string remove(std::string_view key) override { return full_ ? kDiskFull : kept_->remove(key); }
  std::string location() const override { return "the test disk"; }
  const StoreBackend& kept() const { return *kept_; }

 private:
  const bool& full_;
  std::unique_ptr<StoreBackend> kept_ = makeMemoryBackend();
};

}  // namespace fb::test
