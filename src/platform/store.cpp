// The store's front: the one place where values are converted and judged (rules in store.hpp).
#include "platform/store.hpp"

#include <cfloat>
#include <climits>
#include <cmath>

#include <fmt/format.h>

namespace fb {
namespace {

/// Empty when `value` is one this store could have written; otherwise what is wrong with it.
std::string problemWith(const StoredValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    if (*i >= INT_MIN && *i <= INT_MAX) return {};
    return fmt::format("the integer {}, outside the 32-bit range", *i);
  }
  const double d = std::get<double>(value);
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return fmt::format("{} infinity", d > 0 ? "plus" : "minus");
  if (std::fabs(d) > double(FLT_MAX)) return fmt::format("the number {}, beyond the float range", d);
  return {};
}

}  // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<StoreBackend> backend, StoreLog log)
    : backend_(std::move(backend)), log_(std::move(log)) {}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  std::optional<StoredValue> value = usable(key);
  if (!value) return fallback;
  if (const auto* i = std::get_if<std::int64_t>(&*value)) return static_cast<int>(*i);
  // Halves away from zero; the bounds are exact doubles, so the comparison is exact too.
  const double rounded = std::round(std::get<double>(*value));
  if (rounded >= double(INT_MIN) && rounded <= double(INT_MAX)) return static_cast<int>(rounded);
  reportOnce(key, fmt::format("the float {}, which has no 32-bit integer value", std::get<double>(*value)),
             "reading it as an int gives the default");
  return fallback;
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
  std::optional<StoredValue> value = usable(key);
  if (!value) return fallback;
  if (const auto* i = std::get_if<std::int64_t>(&*value)) return static_cast<float>(*i);
  return static_cast<float>(std::get<double>(*value));
}

void KeyValueStore::setInt(std::string_view key, int value) { store(key, StoredValue{std::int64_t{value}}); }

void KeyValueStore::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    log(fmt::format("store: refused to write {} to key {:?} in {}; it keeps its earlier value",
                    problemWith(double{value}), std::string(key), backend_->location()));
    return;
  }
  store(key, StoredValue{double{value}});
}

bool KeyValueStore::hasKey(std::string_view key) const { return usable(key).has_value(); }

void KeyValueStore::deleteKey(std::string_view key) {
  backend_->remove(key);
  forgetReport(key);
  if (listener_) listener_(key, std::nullopt);
}

std::optional<StoredValue> KeyValueStore::usable(std::string_view key) const {
  StoredRead found = backend_->read(key);
  std::string problem = found.value ? problemWith(*found.value) : found.problem;
  if (problem.empty()) return found.value;
  reportOnce(key, problem, "it reads as absent");
  return std::nullopt;
}

void KeyValueStore::reportOnce(std::string_view key, const std::string& problem, const char* outcome) const {
  if (!reported_.emplace(key).second) return;
  log(fmt::format("store: key {:?} in {} holds {}; {}", std::string(key), backend_->location(), problem, outcome));
}

void KeyValueStore::forgetReport(std::string_view key) {
  if (auto found = reported_.find(key); found != reported_.end()) reported_.erase(found);
}

void KeyValueStore::store(std::string_view key, const StoredValue& value) {
  backend_->write(key, value);
  forgetReport(key);
  if (listener_) listener_(key, value);
}

void KeyValueStore::log(const std::string& line) const {
  if (log_) log_(line);
}

std::unique_ptr<KeyValueStore> makeMemoryStore(const StoreLog& log) {
  return std::make_unique<KeyValueStore>(makeMemoryBackend(), log);
}

}  // namespace fb
