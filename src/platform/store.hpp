#pragma once
// The persistent key-value store: integers and floats by string key, read with a default.
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fb {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual int getInt(std::string_view key, int fallback = 0) const = 0;
  virtual float getFloat(std::string_view key, float fallback = 0) const = 0;
  /// Each write is durable (committed) before the call returns.
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
};

/// In-memory store for tests and for a run without a data folder.
std::unique_ptr<KeyValueStore> makeMemoryStore();

/// Store in one SQLite file. An unreadable or corrupt file is moved aside (`<file>.corrupt-N`)
/// with a log line through `log`, and the store starts empty; it never throws for a bad file.
/// Returns nullptr (after logging) only when no file can be created at all.
std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path,
                                               const std::function<void(const std::string&)>& log);

}  // namespace fb
