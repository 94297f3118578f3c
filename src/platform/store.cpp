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

KeyValueStore::KeyValueStore(std::unique_ptr<StoreBackend> backend, StoreLog logLine)
    : backend_(std::move(backend)), log_(std::move(logLine)) {
  if (std::string notice = backend_->openingNotice(); !notice.empty()) {
    notify({StoreNotice::Kind::Repaired, std::move(notice)});
  }
  if (std::string why = backend_->cannotKeepWrites(); !why.empty()) {
    notSavingBecause_ = why;
    log(fmt::format("store: {}; progress of this run lives in memory only", why));
    notify({StoreNotice::Kind::NotSaving, fmt::format("Progress cannot be saved: {}.", why)});
  }
}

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

bool KeyValueStore::setInt(std::string_view key, int value) { return store(key, StoredValue{std::int64_t{value}}); }

bool KeyValueStore::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    log(fmt::format("store: refused to write {} to key {:?} in {}; it keeps its earlier value",
                    problemWith(double{value}), std::string(key), backend_->location()));
    return false;
  }
  return store(key, StoredValue{double{value}});
}

bool KeyValueStore::hasKey(std::string_view key) const { return usable(key).has_value(); }

bool KeyValueStore::deleteKey(std::string_view key) { return store(key, std::nullopt); }

void KeyValueStore::setNoticeListener(NoticeListener listener) {
  noticeListener_ = std::move(listener);
  noticesGiven_ = 0;
  while (noticeListener_ && noticesGiven_ < notices_.size()) noticeListener_(notices_[noticesGiven_++]);
}

std::optional<StoredValue> KeyValueStore::usable(std::string_view key) const {
  // What the backend could not keep is the truth for this run; the front wrote it, so it is valid.
  if (auto pending = unsaved_.find(key); pending != unsaved_.end()) return pending->second;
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

bool KeyValueStore::store(std::string_view key, const std::optional<StoredValue>& value) {
  const std::string problem = value ? backend_->write(key, *value) : backend_->remove(key);
  const bool saved = problem.empty();
  if (saved) {
    if (auto pending = unsaved_.find(key); pending != unsaved_.end()) unsaved_.erase(pending);
  } else {
    unsaved_.insert_or_assign(std::string(key), value);
    stopSaving(key, problem);
  }
  forgetReport(key);
  if (listener_) listener_(key, value, saved);
  return saved;
}

void KeyValueStore::stopSaving(std::string_view key, const std::string& why) {
  if (!saving()) return;
  notSavingBecause_ = why;
  log(fmt::format("store: cannot keep key {:?} in {}: {}; from now on progress lives in memory only",
                  std::string(key), backend_->location(), why));
  notify({StoreNotice::Kind::NotSaving,
          "Progress is not being saved (" + why + "); you can play on, but it is lost when the game closes."});
}

void KeyValueStore::notify(StoreNotice notice) {
  notices_.push_back(std::move(notice));
  while (noticeListener_ && noticesGiven_ < notices_.size()) noticeListener_(notices_[noticesGiven_++]);
}

void KeyValueStore::log(const std::string& line) const {
  if (log_) log_(line);
}

std::unique_ptr<KeyValueStore> makeMemoryStore(const StoreLog& log) {
  return std::make_unique<KeyValueStore>(makeMemoryBackend(), log);
}

}  // namespace fb
