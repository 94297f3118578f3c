// The store's front: the one place where values are converted and judged (rules in store.hpp).
#include "platform/store.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fmt/format.h>

namespace fb {
namespace {

/// Empty when `value` is one this store could have written; otherwise what is wrong with it.
std::string problemWith(const StoredValue& value) {
  // Integers arrive as 64 bits so that an edited value such as 3000000000 can be seen to exceed
  // INT_MAX, rather than being cut to fit beforehand.
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    if (*i >= INT_MIN && *i <= INT_MAX) return {};
    return fmt::format("the integer {}, outside the 32-bit range", *i);
  }
  const double d = std::get<double>(value);
  // NaN needs its own test: each comparison with it is false, so the range check below would let
  // it through.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return fmt::format("{} infinity", d > 0 ? "plus" : "minus");
  if (std::fabs(d) > double(FLT_MAX)) return fmt::format("the number {}, beyond the float range", d);
  return {};
}

}  // namespace

// The result has one entry per change at the same index, which is how the writer matches a problem
// to its write. A failed change does not stop the ones after it.
std::vector<std::string> StoreBackend::commit(const std::vector<StoreChange>& changes) {
  std::vector<std::string> problems;
  problems.reserve(changes.size());
  for (const StoreChange& change : changes) {
    problems.push_back(change.value ? write(change.key, *change.value) : remove(change.key));
  }
  return problems;
}

/// A write the writer thread could not keep, and why.
struct LostWrite {
  StoreChange change;
  std::string why;
};

/// Commits queued changes on a thread of its own, everything queued at once in one batch, so a
/// slow sync holds up only the writes that arrive meanwhile, never the caller.
class StoreWriter {
 public:
  explicit StoreWriter(StoreBackend& backend) : backend_(backend), thread_([this] { run(); }) {}

  /// Commits what is still queued, then ends the thread.
  ~StoreWriter() {
    {
      // The flag is set under the mutex so the writer cannot miss it between testing its wait
      // condition and going to sleep.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void queue(std::string_view key, const std::optional<StoredValue>& value) {
    {
      // The push and the count change under one lock, so a write's number always matches its place
      // in the queue.
      std::lock_guard<std::mutex> lock(mutex_);
      queued_.push_back({std::string(key), value});
      ++accepted_;
    }
    wake_.notify_one();
  }

  bool flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The target is fixed on entry: the wait covers the writes accepted so far, and a lost write
    // counts as done, so a failing backend does not block it forever.
    const std::uint64_t target = accepted_;
    finished_.wait(lock, [&] { return done_ >= target; });
    // Compares write numbers: if the previous flush reached 4 and write 6 of 7 was lost, 6 > 4
    // gives false. The next flush compares 6 with 7 and gives true unless something newer was
    // lost.
    const bool kept = lastLost_ <= flushedThrough_;
    flushedThrough_ = target;
    return kept;
  }

  std::vector<LostWrite> takeLost() {
    // The list is swapped out under the lock, so the caller can log and call listeners without
    // holding up the writer.
    std::vector<LostWrite> lost;
    std::lock_guard<std::mutex> lock(mutex_);
    lost.swap(lost_);
    return lost;
  }

  /// Held for every use of the backend outside the writer thread.
  std::unique_lock<std::mutex> lockBackend() { return std::unique_lock<std::mutex>(backendMutex_); }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
      // An empty queue after the wait means stopping_ is set. When stopping with writes still
      // queued, the loop commits them first and leaves on a later pass.
      if (queued_.empty()) return;
      // The two buffers trade places, so neither grows again once both are large enough.
      writing_.swap(queued_);
      // mutex_ is released during the commit so queue() stays quick. The two mutexes are never
      // held together here, which rules out a deadlock over their order.
      lock.unlock();
      std::vector<std::string> problems;
      {
        std::lock_guard<std::mutex> backendLock(backendMutex_);
        problems = backend_.commit(writing_);
      }
      lock.lock();
      for (std::size_t i = 0; i < writing_.size(); ++i) {
        // A backend that returns too few answers has the unanswered writes counted as lost, not as
        // kept.
        std::string why = i < problems.size() ? std::move(problems[i]) : "the backend did not answer";
        if (why.empty()) continue;
        lost_.push_back({std::move(writing_[i]), std::move(why)});
        // done_ still excludes this batch, so index i is write done_ + i + 1: with 5 done, index 1
        // is write 7.
        lastLost_ = done_ + i + 1;
      }
      done_ += writing_.size();
      writing_.clear();
      finished_.notify_all();
    }
  }

  StoreBackend& backend_;
  std::mutex backendMutex_;
  std::mutex mutex_;  // guards everything below but the thread
  std::condition_variable wake_;      // something is queued, or the writer should stop
  std::condition_variable finished_;  // a batch is done
  std::vector<StoreChange> queued_;
  std::vector<StoreChange> writing_;  // the batch being committed (the writer thread's own)
  std::vector<LostWrite> lost_;
  // Writes counted from 1 in the order they were accepted.
  std::uint64_t accepted_ = 0;
  std::uint64_t done_ = 0;            // committed or lost
  std::uint64_t lastLost_ = 0;        // the latest lost write, 0 for none
  std::uint64_t flushedThrough_ = 0;  // the last write the previous flush waited for
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything it uses exists
};

KeyValueStore::KeyValueStore(std::unique_ptr<StoreBackend> backend, StoreLog logLine, StoreWrites writes)
    : backend_(std::move(backend)), log_(std::move(logLine)) {
  // No listener can be set yet, so notices raised in the constructor wait in notices_ until
  // setNoticeListener() hands them over.
  if (std::string notice = backend_->openingNotice(); !notice.empty()) {
    notify({StoreNotice::Kind::Repaired, std::move(notice)});
  }
  if (std::string why = backend_->cannotKeepWrites(); !why.empty()) {
    // Set directly rather than through stopSaving(), since no key is involved; stopSaving() then
    // returns early for later failures, and the player is told once.
    notSavingBecause_ = why;
    log(fmt::format("store: {}; progress of this run lives in memory only", why));
    notify({StoreNotice::Kind::NotSaving, fmt::format("Progress cannot be saved: {}.", why)});
  }
  // Runs before the writer exists, so the backend needs no lock here.
  if (auto rows = backend_->readAll()) {
    for (auto& [key, found] : *rows) known_.insert_or_assign(std::move(key), judged(found));
    knowsEveryKey_ = true;
  }
  if (writes == StoreWrites::OnAWriterThread && kStoreHasThreads) writer_ = std::make_unique<StoreWriter>(*backend_);
}

KeyValueStore::~KeyValueStore() {
  // The flush comes first so that the list of lost writes is complete. The listeners are dropped
  // before reporting because their owners may already be gone, which leaves only the log line.
  if (!writer_) return;
  writer_->flush();
  listener_ = nullptr;
  noticeListener_ = nullptr;
  deliverReports();
}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  std::optional<StoredValue> value = usable(key);
  if (!value) return fallback;
  // The cast cannot overflow: judged() has turned away stored integers outside the 32-bit range.
  if (const auto* i = std::get_if<std::int64_t>(&*value)) return static_cast<int>(*i);
  // Halves away from zero; the bounds are exact doubles, so the comparison is exact too.
  const double rounded = std::round(std::get<double>(*value));
  // The check follows the rounding because rounding can cross the limit: 2147483647.4 becomes
  // 2147483647 and fits, while 2147483647.5 becomes 2147483648 and gives the fallback.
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
  // Tested before store() is called, so neither the value in memory nor the backend changes and
  // the change listener hears nothing.
  if (!std::isfinite(value)) {
    log(fmt::format("store: refused to write {} to key {:?} in {}; it keeps its earlier value",
                    problemWith(double{value}), std::string(key), backend_->location()));
    return false;
  }
  return store(key, StoredValue{double{value}});
}

bool KeyValueStore::hasKey(std::string_view key) const { return usable(key).has_value(); }

bool KeyValueStore::deleteKey(std::string_view key) { return store(key, std::nullopt); }

// Without a writer there is nothing to wait for: each write has already returned its own result.
bool KeyValueStore::flush() { return writer_ ? writer_->flush() : true; }

void KeyValueStore::deliverReports() {
  if (!writer_) return;
  for (const LostWrite& lost : writer_->takeLost()) {
    // Only the first loss gets past the saving() test in stopSaving(), but the listener is told of
    // each one.
    stopSaving(lost.change.key, lost.why);
    if (listener_) listener_(lost.change.key, lost.change.value, false);
  }
}

void KeyValueStore::setNoticeListener(NoticeListener listener) {
  noticeListener_ = std::move(listener);
  // Starting again from zero gives a replacement listener the whole history, including what an
  // earlier listener was told.
  noticesGiven_ = 0;
  while (noticeListener_ && noticesGiven_ < notices_.size()) noticeListener_(notices_[noticesGiven_++]);
}

// A value is kept only when no problem was found, so readers need not repeat the range checks. An
// absent key gets neither value nor problem, and so reads as missing without a log line.
KeyValueStore::Known KeyValueStore::judged(const StoredRead& found) {
  Known known;
  known.problem = found.value ? problemWith(*found.value) : found.problem;
  if (known.problem.empty()) known.value = found.value;
  return known;
}

std::optional<StoredValue> KeyValueStore::usable(std::string_view key) const {
  auto entry = known_.find(key);
  if (entry == known_.end()) {
    if (knowsEveryKey_) return std::nullopt;
    StoredRead found;
    {
      // The writer may be in the middle of a commit, so this read can wait for a whole batch to
      // finish.
      std::unique_lock<std::mutex> backendLock = writer_ ? writer_->lockBackend() : std::unique_lock<std::mutex>();
      found = backend_->read(key);
    }
    // Returned without an entry in known_, so the next read asks the backend again; caching it
    // would make the key absent for the run.
    if (found.unanswered) return std::nullopt;
    entry = known_.emplace(std::string(key), judged(found)).first;
  }
  if (!entry->second.problem.empty()) reportOnce(key, entry->second.problem, "it reads as absent");
  return entry->second.value;
}

void KeyValueStore::reportOnce(std::string_view key, const std::string& problem, const char* outcome) const {
  auto entry = known_.find(key);
  if (entry == known_.end() || entry->second.reported) return;
  // One flag serves both bad values and failed conversions, so a key is logged at most once until
  // store() replaces its entry.
  entry->second.reported = true;
  log(fmt::format("store: key {:?} in {} holds {}; {}", std::string(key), backend_->location(), problem, outcome));
}

bool KeyValueStore::store(std::string_view key, const std::optional<StoredValue>& value) {
  auto entry = known_.find(key);
  if (entry == known_.end()) entry = known_.emplace(std::string(key), Known{}).first;
  // Memory is updated before the backend, so reads see the new value even while it is queued or
  // after it fails. A delete leaves an entry without a value, which stops usable() from fetching
  // the old one from the backend.
  entry->second = Known{value, {}, false};
  if (writer_) {
    writer_->queue(key, value);
    if (listener_) listener_(key, value, true);
    return true;
  }
  const std::string problem = value ? backend_->write(key, *value) : backend_->remove(key);
  const bool saved = problem.empty();
  if (!saved) stopSaving(key, problem);
  if (listener_) listener_(key, value, saved);
  return saved;
}

void KeyValueStore::stopSaving(std::string_view key, const std::string& why) {
  // Later failures stop here, so the reason, log line and notice stay those of the first.
  if (!saving()) return;
  notSavingBecause_ = why;
  log(fmt::format("store: cannot keep key {:?} in {}: {}; from now on progress lives in memory only",
                  std::string(key), backend_->location(), why));
  notify({StoreNotice::Kind::NotSaving,
          "Progress is not being saved (" + why + "); you can play on, but it is lost when the game closes."});
}

void KeyValueStore::notify(StoreNotice notice) {
  // Stored before delivery, so a notice raised with no listener set is not lost; noticesGiven_
  // marks the first one still to hand over.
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
