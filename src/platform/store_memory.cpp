// The in-memory key-value store: a sorted map that lives as long as the store.
#include <climits>
#include <cmath>
#include <map>
#include <variant>

#include "platform/store.hpp"

namespace fb {
namespace {

// A float read as an int rounds to the nearest integer and saturates; NaN has no integer value.
int roundedInt(double value, int fallback) {
  if (std::isnan(value)) return fallback;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::lround(value));
}

class MemoryStore final : public KeyValueStore {
 public:
  int getInt(std::string_view key, int fallback) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&found->second)) return *i;
    return roundedInt(std::get<float>(found->second), fallback);
  }

  float getFloat(std::string_view key, float fallback) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    if (auto* f = std::get_if<float>(&found->second)) return *f;
    return static_cast<float>(std::get<int>(found->second));
  }

  void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void setFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
  bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

  void deleteKey(std::string_view key) override {
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
  }

 private:
  std::map<std::string, std::variant<int, float>, std::less<>> values_;
};

}  // namespace

std::unique_ptr<KeyValueStore> makeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace fb
