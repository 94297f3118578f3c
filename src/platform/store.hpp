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
// - A bad value is logged once, naming the key and the backend, on the first read that meets
//   it; again only after the key has been written or deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace fb {

using StoreLog = std::function<void(const std::string&)>;

/// A value as a backend holds it: the kind it was written as, in types wide enough that a value
/// edited outside the game reaches the front unaltered, where it is judged.
using StoredValue = std::variant<std::int64_t, double>;

/// What a backend found under a key.
struct StoredRead {
  std::optional<StoredValue> value;  // nullopt when the key is absent or its value unreadable
  std::string problem;               // why a present value cannot be read as either kind
};

/// Storage only: keeps and hands back what it is given, and judges nothing.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual StoredRead read(std::string_view key) const = 0;
  /// Durable (committed) before the call returns, where the backend is durable at all.
  virtual void write(std::string_view key, const StoredValue& value) = 0;
  virtual void remove(std::string_view key) = 0;
  /// Where the values live, for log lines: "memory" or the file's path.
  virtual std::string location() const = 0;
};

class KeyValueStore final {
 public:
  /// Told of each write and delete the store accepted, after the backend has it: the value as
  /// stored, or nullopt for a delete.
  using ChangeListener = std::function<void(std::string_view key, const std::optional<StoredValue>& stored)>;

  KeyValueStore(std::unique_ptr<StoreBackend> backend, StoreLog log);

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  /// Each write is durable (committed) before the call returns.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  /// True when the key holds a value a read can use.
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);

  void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

 private:
  std::optional<StoredValue> usable(std::string_view key) const;
  void reportOnce(std::string_view key, const std::string& problem, const char* outcome) const;
  void forgetReport(std::string_view key);
  void store(std::string_view key, const StoredValue& value);
  void log(const std::string& line) const;

  std::unique_ptr<StoreBackend> backend_;
  StoreLog log_;
  ChangeListener listener_;
  mutable std::set<std::string, std::less<>> reported_;  // keys whose bad value was logged
};

/// Values in a map that lives as long as the backend.
std::unique_ptr<StoreBackend> makeMemoryBackend();

/// Values in one SQLite file. An unreadable or corrupt file is moved aside (`<file>.corrupt-N`)
/// with a log line through `log`, and the backend starts empty; it never throws for a bad file.
/// Returns nullptr (after logging) only when no file can be created at all.
std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path, const StoreLog& log);

/// In-memory store for tests and for a run without a data folder.
std::unique_ptr<KeyValueStore> makeMemoryStore(const StoreLog& log = {});

/// The store over `makeSqliteBackend(path, log)`; nullptr when that is.
std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, const StoreLog& log);

}  // namespace fb
