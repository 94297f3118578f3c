#pragma once
// The persistent key-value store: 32-bit integers and floats by string key, read with a default.
//
// `KeyValueStore` is the front the game talks to. A backend (memory, one SQLite file) only keeps
// values; every conversion and every judgement of a value happens once, here, so all backends
// behave alike:
//
// - Writing an int keeps it exactly. Writing a finite float keeps it exactly. Writing NaN or an
//   infinity is refused with a log line naming the key; the key keeps what it held (or stays
//   absent), and no write is reported to the change listener.
// - Reading the kind that was written gives the value back unchanged.
// - Reading a float as an int rounds to the nearest integer, halves away from zero (2.5 gives 3,
//   -2.5 gives -3). A float whose rounded value lies outside the 32-bit range has no int value:
//   the read gives the fallback, with a log line.
// - Reading an int as a float gives the nearest float (exact up to 2^24 in magnitude).
// - A stored value this store could not have written (edited outside the game: an integer
//   outside the 32-bit range, a float that is NaN, infinite or beyond the float range, a value of
//   the wrong type) counts as absent: every read gives the fallback and `hasKey` is false. The
//   value is left as it is.
// - A bad value is logged once, naming the key and the backend, on the first read that meets it.
// - The front keeps in memory every value it has read or written. A backend that can list its
//   keys (the SQLite file) is read whole when the store is made, and never again; any other is
//   read once for each key, on the key's first read (a read it could not answer is asked again
//   next time). Every later read is a lookup. A change made to the file by someone else after
//   that is not seen by this store; its own next write of the key replaces it (the last write of
//   a key wins).
// - Writes are kept in one of two ways, chosen when the store is made:
//   * on the caller: each write is durable (committed) before `set*` returns, and a write the
//     backend cannot keep (a full disk, a read-only file) returns false;
//   * on a writer thread: `set*` changes the value in memory and queues the write, and returns
//     true once it is accepted; the writer commits what is queued in batches, one transaction a
//     batch. A write it could not keep is reported on the caller's thread by `deliverReports()`.
//     `flush()` waits until everything queued is durable; destroying the store flushes.
//   Either way a write the backend cannot keep is held in memory (reads give what was written for
//   the rest of the run), and from the first such write the store is not saving: one log line and
//   one notice say so. Later writes still go to the backend, so a key whose write succeeds again
//   is kept.
// - A store is used from one thread; only its writer runs on another.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fb {

using StoreLog = std::function<void(const std::string&)>;

/// A value as a backend holds it: the kind it was written as, in types wide enough that a value
/// edited outside the game reaches the front unaltered, where it is judged.
using StoredValue = std::variant<std::int64_t, double>;

/// What a backend found under a key.
struct StoredRead {
  std::optional<StoredValue> value;  // nullopt when the key is absent or its value unreadable
  std::string problem;               // why a present value cannot be read as either kind
  bool unanswered = false;           // the backend could not look now (it logged why): ask again later
};

/// One write (a value) or delete (nullopt) of a key, as a writer thread hands it to the backend.
struct StoreChange {
  std::string key;
  std::optional<StoredValue> value;
};

/// Storage only: keeps and hands back what it is given, and judges nothing.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual StoredRead read(std::string_view key) const = 0;
  /// Durable (committed) before the call returns, where the backend is durable at all. Returns
  /// "" when the backend has it, otherwise why it does not (the backend logs nothing for it).
  virtual std::string write(std::string_view key, const StoredValue& value) = 0;
  virtual std::string remove(std::string_view key) = 0;
  /// Keeps `changes` in order; returns for each change "" when the backend has it, otherwise why
  /// not. A durable backend makes the whole batch durable before it returns, with one commit. By
  /// default each change is written in turn. Called from a writer thread, never at the same time
  /// as another call on this backend.
  virtual std::vector<std::string> commit(const std::vector<StoreChange>& changes);
  /// Every key with what a read of it finds, where the backend can list them; nullopt where it
  /// cannot (now or ever), and the front then reads each key on its first use.
  virtual std::optional<std::vector<std::pair<std::string, StoredRead>>> readAll() const { return std::nullopt; }
  /// Where the values live, for log lines: "memory" or the file's path.
  virtual std::string location() const = 0;
  /// Why no write can be kept at all (the file is read-only), or "".
  virtual std::string cannotKeepWrites() const { return {}; }
  /// What opening had to do to the saved values that the player should hear of, or "".
  virtual std::string openingNotice() const { return {}; }
};

/// Something the player should be told about their saved progress, once.
struct StoreNotice {
  enum class Kind {
    NotSaving,  // from now on progress lives in memory only
    Repaired,   // the save was damaged: moved aside, and what could be read was kept
  };
  Kind kind;
  std::string text;
};

/// Where a store's writes are made durable (see the rules above).
enum class StoreWrites {
  OnTheCaller,
  OnAWriterThread,  // where the build has no threads, the store writes on the caller instead
};

/// False in a build without threads (a web build without pthreads).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kStoreHasThreads = false;
#else
inline constexpr bool kStoreHasThreads = true;
#endif

class StoreWriter;

class KeyValueStore final {
 public:
  /// Told of each write and delete the store accepted, at once: the value as stored, or nullopt
  /// for a delete. `saved` is false when it lives in memory only: at once when the write was made
  /// on the caller; a write queued for the writer thread is told again with `saved` false, from
  /// `deliverReports()`, when the writer could not keep it.
  using ChangeListener =
      std::function<void(std::string_view key, const std::optional<StoredValue>& stored, bool saved)>;
  using NoticeListener = std::function<void(const StoreNotice&)>;

  KeyValueStore(std::unique_ptr<StoreBackend> backend, StoreLog log, StoreWrites writes = StoreWrites::OnTheCaller);
  /// Flushes, and logs what the writer could not keep (without telling the listeners).
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  /// False: refused (NaN or an infinity), or, written on the caller, kept in memory only because
  /// the backend could not keep it. True: written on the caller, durable; queued, accepted.
  bool setInt(std::string_view key, int value);
  bool setFloat(std::string_view key, float value);
  /// True when the key holds a value a read can use.
  bool hasKey(std::string_view key) const;
  bool deleteKey(std::string_view key);

  /// Waits until every write accepted so far is durable or known to be lost. True when every write
  /// accepted since the previous flush was kept. Blocks: for quitting and for tools, not for frames.
  bool flush();
  /// Reports what the writer thread could not keep since the last call: the first failure makes
  /// the store not saving (log line, notice), and each lost write goes to the change listener
  /// with `saved` false. Call it once a frame; it does nothing for a store that writes on the caller.
  void deliverReports();

  /// False once progress is not being kept (see the rules above); it stays false for the run.
  bool saving() const { return notSavingBecause_.empty(); }
  /// Every notice so far, in order; each is also given once to the notice listener.
  const std::vector<StoreNotice>& notices() const { return notices_; }

  void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }
  /// Notices given before the listener was set reach it at once.
  void setNoticeListener(NoticeListener listener);

 private:
  /// What the front knows of a key: the backend's value, judged once, or the run's latest write.
  struct Known {
    std::optional<StoredValue> value;  // nullopt: absent, deleted, or a bad stored value
    std::string problem;               // what is wrong with the stored value, or ""
    bool reported = false;             // the problem (or a failed conversion) was logged
  };

  static Known judged(const StoredRead& found);
  std::optional<StoredValue> usable(std::string_view key) const;
  void reportOnce(std::string_view key, const std::string& problem, const char* outcome) const;
  bool store(std::string_view key, const std::optional<StoredValue>& value);
  void stopSaving(std::string_view key, const std::string& why);
  void notify(StoreNotice notice);
  void log(const std::string& line) const;

  std::unique_ptr<StoreBackend> backend_;
  StoreLog log_;
  std::unique_ptr<StoreWriter> writer_;  // null: writes are made on the caller
  ChangeListener listener_;
  NoticeListener noticeListener_;
  mutable std::map<std::string, Known, std::less<>> known_;
  bool knowsEveryKey_ = false;  // the backend was read whole: a key not in known_ is absent
  std::string notSavingBecause_;
  std::vector<StoreNotice> notices_;
  std::size_t noticesGiven_ = 0;
};

/// Values in a map that lives as long as the backend. `cannotKeepWrites`, when given, says why a
/// run's progress is in memory instead of where it should be kept (the store is then not saving).
std::unique_ptr<StoreBackend> makeMemoryBackend(std::string cannotKeepWrites = {});

/// Values in one SQLite file, which other processes may use at the same time. Only a corrupt file
/// (or one holding something else) is moved aside (`<file>.corrupt-N`), with a log line through
/// `log`; the rows that can still be read are copied into the fresh file, and the backend's
/// opening notice says so. A read-only intact file is read and keeps no writes. A busy or failing
/// file is waited for and retried, never moved. Never throws for a bad file. Returns nullptr
/// (after logging) when no usable file can be opened or created; the file is left as it is.
std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path, const StoreLog& log);

/// In-memory store for tests and for a run without a data folder.
std::unique_ptr<KeyValueStore> makeMemoryStore(const StoreLog& log = {});

/// The store over `makeSqliteBackend(path, log)`, writing on a writer thread (on the caller where
/// the build has no threads, or the file keeps no writes anyway); nullptr when that backend is.
std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, const StoreLog& log);

}  // namespace fb
