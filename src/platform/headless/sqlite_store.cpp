// The store backend in one SQLite file: it keeps rows and reads them back; the front judges them.
//
// Durability: the file runs in WAL mode with synchronous=FULL. A single write is its own
// autocommit transaction; a batch from the store's writer thread is one transaction. SQLite syncs
// the WAL before the commit returns, so the values survive a crash or power loss once the call is
// back. (WAL with synchronous=NORMAL would skip that sync and could lose the last writes; the
// rollback journal would need several syncs per commit.)
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "platform/store.hpp"

namespace fb {
namespace {

namespace fs = std::filesystem;
using Log = StoreLog;

constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float')), value NOT NULL) WITHOUT ROWID";
// Another process may hold the file for a while: each statement waits this long for its lock,
// and opening retries a busy file for longer before it gives up (leaving the file alone).
constexpr int kBusyTimeoutMs = 2000;
constexpr std::chrono::milliseconds kOpenRetryFor{5000};
constexpr std::chrono::milliseconds kOpenRetryPause{50};
// Files SQLite keeps beside the database; they travel with it when it is moved aside.
constexpr std::array<const char*, 4> kFileSuffixes{"", "-wal", "-shm", "-journal"};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// Resets a statement and drops its bindings when a use of it ends, whatever the outcome.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

struct Statements {
  StatementPtr select;
  StatementPtr upsert;
  StatementPtr remove;
};

/// Why a file cannot serve as the store, sorted by what may be done about it. Only a damaged file
/// is moved aside: every other problem leaves the file to whoever else may be using it.
struct Problem {
  enum class Kind {
    None,
    Damaged,   // corrupt, not a database, or holding something other than the store
    ReadOnly,  // intact as far as is known, but it cannot be written
    Busy,      // locked by another process or a passing I/O error: worth waiting for
    Failing,   // cannot be opened or created now (no room, no permission)
  };
  Kind kind = Kind::None;
  std::string text;
  explicit operator bool() const { return kind != Kind::None; }
};

Problem::Kind kindOfCode(int code) {
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Problem::Kind::Damaged;
    case SQLITE_READONLY: return Problem::Kind::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
    case SQLITE_IOERR: return Problem::Kind::Busy;
    default: return Problem::Kind::Failing;
  }
}

std::string errorText(sqlite3* db, int code) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

Problem failure(sqlite3* db, int code) { return {kindOfCode(code), errorText(db, code)}; }

/// An open, checked database, or why the file cannot serve as the store.
struct CheckedDb {
  DbPtr db;
  Statements statements;
  Problem problem;
  bool readOnly = false;
};

StatementPtr prepare(sqlite3* db, const char* sql, Problem& problem) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  if (code != SQLITE_OK && !problem) problem = failure(db, code);
  return StatementPtr(raw);
}

/// Runs a statement that returns rows and collects the first column of each as text.
std::optional<std::vector<std::string>> firstColumn(sqlite3* db, const char* sql, Problem& problem) {
  StatementPtr statement = prepare(db, sql, problem);
  if (!statement) return std::nullopt;
  std::vector<std::string> rows;
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (code != SQLITE_DONE) {
    problem = failure(db, code);
    return std::nullopt;
  }
  return rows;
}

Problem integrityProblem(sqlite3* db) {
  Problem problem;
  auto rows = firstColumn(db, "PRAGMA quick_check", problem);
  if (!rows) return problem;
  if (rows->size() == 1 && rows->front() == "ok") return {};
  return {Problem::Kind::Damaged,
          "integrity check failed: " + (rows->empty() ? std::string("no answer") : rows->front())};
}

/// None when the file holds exactly the store's table or nothing at all (`isNew`).
Problem schemaProblem(sqlite3* db, bool& isNew) {
  Problem problem;
  auto version = firstColumn(db, "PRAGMA user_version", problem);
  auto objects = firstColumn(
      db, "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master"
          " WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name", problem);
  if (!version || !objects) return problem;
  const std::string userVersion = version->empty() ? "none" : version->front();
  isNew = objects->empty() && userVersion == "0";
  if (isNew) return {};
  const std::string expected = std::string("table kv: ") + kCreateTable;
  if (userVersion == std::to_string(kSchemaVersion) && objects->size() == 1 && objects->front() == expected) {
    return {};
  }
  std::string found;
  for (const std::string& object : *objects) found += (found.empty() ? "" : "; ") + object.substr(0, object.find(':'));
  return {Problem::Kind::Damaged, fmt::format("unexpected schema (user_version {}, objects: {})", userVersion,
                                              found.empty() ? "none" : found)};
}

Problem execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  Problem problem;
  if (code != SQLITE_OK) problem = {kindOfCode(code), message ? message : sqlite3_errstr(code)};
  sqlite3_free(message);
  return problem;
}

/// `schemaProblem` in one read transaction, so that another process creating the table is seen
/// either before or after, never halfway.
Problem schemaProblemNow(sqlite3* db, bool& isNew) {
  if (Problem problem = execute(db, "BEGIN")) return problem;
  Problem problem = schemaProblem(db, isNew);
  execute(db, "COMMIT");
  return problem;
}

/// Creates the table unless another process did since the file was checked: the write lock is
/// taken first and the schema read again under it.
Problem createSchema(sqlite3* db) {
  if (Problem problem = execute(db, "BEGIN IMMEDIATE")) return problem;
  bool isNew = false;
  Problem problem = schemaProblem(db, isNew);
  if (!problem && isNew) {
    problem = execute(db, fmt::format("{}; PRAGMA user_version = {}", kCreateTable, kSchemaVersion).c_str());
  }
  if (!problem) problem = execute(db, "COMMIT");
  if (problem) execute(db, "ROLLBACK");
  return problem;
}

/// `path` as an SQLite URI that opens the file as one nothing changes while it is open.
std::string immutableUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) uri += c == '%' ? "%25" : c == '?' ? "%3f" : c == '#' ? "%23" : std::string(1, c);
  return uri + "?immutable=1";
}

enum class Access { ReadWrite, ReadOnly, Immutable };

/// Opens `path` and checks it is a healthy store file (or a new one); prepares the statements.
/// Nothing is written to the file before the checks pass; a read-only open writes nothing.
CheckedDb openChecked(const std::string& path, Access access) {
  const bool readOnly = access != Access::ReadWrite;
  CheckedDb result;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    result.problem = {Problem::Kind::Damaged, "a folder is in its place"};
    return result;
  }
  sqlite3* raw = nullptr;
  const int flags = access == Access::Immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                    : readOnly                   ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const std::string name = access == Access::Immutable ? immutableUri(path) : path;
  int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  result.db.reset(raw);
  auto fail = [&](Problem problem) {
    result.statements = {};
    result.db.reset();
    result.problem = std::move(problem);
    return std::move(result);
  };
  if (code != SQLITE_OK) return fail(failure(raw, code));
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
    return fail({Problem::Kind::ReadOnly, "the file can only be opened read-only"});
  }
  if (Problem problem = integrityProblem(db)) return fail(problem);
  bool isNew = false;
  if (Problem problem = schemaProblemNow(db, isNew)) return fail(problem);

  Problem problem;
  result.readOnly = readOnly;
  if (readOnly) {
    // An empty read-only file has no table to read: every key is absent.
    if (!isNew) result.statements.select = prepare(db, "SELECT kind, value FROM kv WHERE key = ?1", problem);
    return problem ? fail(problem) : std::move(result);
  }
  if (!firstColumn(db, "PRAGMA journal_mode = WAL", problem)) return fail(problem);
  if (problem = execute(db, "PRAGMA synchronous = FULL"); problem) return fail(problem);
  if (isNew) {
    if (problem = createSchema(db); problem) return fail(problem);
  }
  result.statements.select = prepare(db, "SELECT kind, value FROM kv WHERE key = ?1", problem);
  result.statements.upsert = prepare(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", problem);
  result.statements.remove = prepare(db, "DELETE FROM kv WHERE key = ?1", problem);
  if (problem) return fail(problem);
  return result;
}

/// `openChecked`, tried again while the file is busy (another process holds it or is creating it).
CheckedDb openWaiting(const std::string& path, Access access) {
  const auto giveUp = std::chrono::steady_clock::now() + kOpenRetryFor;
  for (;;) {
    CheckedDb checked = openChecked(path, access);
    if (checked.problem.kind != Problem::Kind::Busy || std::chrono::steady_clock::now() >= giveUp) return checked;
    std::this_thread::sleep_for(kOpenRetryPause);
  }
}

std::string ensureParentFolder(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (parent.empty() || fs::is_directory(parent, ec)) return {};
  fs::create_directories(parent, ec);
  return ec ? fmt::format("cannot create the folder {}: {}", parent.string(), ec.message()) : "";
}

bool anyFileExists(const std::string& base) {
  std::error_code ignored;
  for (const char* suffix : kFileSuffixes) {
    if (fs::exists(fs::symlink_status(base + suffix, ignored))) return true;
  }
  return false;
}

/// Renames the store file and its companions to `<path>.corrupt-<N>` with the first free N.
/// Returns the new name, or nullopt with `error` set when nothing could be moved.
std::optional<std::string> moveAside(const std::string& path, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    std::string aside = fmt::format("{}.corrupt-{}", path, n);
    if (anyFileExists(aside)) continue;
    for (const char* suffix : kFileSuffixes) {
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(path + suffix, ec))) continue;
      fs::rename(path + suffix, aside + suffix, ec);
      if (ec) {
        error = fmt::format("cannot rename {} to {}: {}", path + suffix, aside + suffix, ec.message());
        return std::nullopt;
      }
    }
    return aside;
  }
  error = "no free name to move it aside";
  return std::nullopt;
}

struct ValueFree {
  void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};

/// A row read back from a damaged file, its value exactly as it was held.
struct SalvagedRow {
  std::string key;
  std::string kind;
  std::unique_ptr<sqlite3_value, ValueFree> value;
};

/// Reads rows of one scan until the end or the first page it cannot read. False when it stopped early.
bool scanRows(sqlite3* db, const char* sql, const std::string* after, std::vector<SalvagedRow>& rows) {
  Problem ignored;
  StatementPtr statement = prepare(db, sql, ignored);
  if (!statement) return false;
  if (after) sqlite3_bind_text(statement.get(), 1, after->data(), static_cast<int>(after->size()), SQLITE_STATIC);
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    auto text = [&](int column) {
      const char* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
      return chars ? std::string(chars, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), column)))
                   : std::string();
    };
    std::string key = text(0);
    rows.push_back({key, text(1), std::unique_ptr<sqlite3_value, ValueFree>(
                                      sqlite3_value_dup(sqlite3_column_value(statement.get(), 2)))});
  }
  return code == SQLITE_DONE;
}

/// The rows of the store's table that can still be read from a damaged file: forwards from the
/// first key up to the damage, then backwards from the last key down to it.
std::vector<SalvagedRow> salvageRows(const std::string& path) {
  std::vector<SalvagedRow> rows;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  DbPtr db(raw);
  if (!db) return rows;
  if (scanRows(db.get(), "SELECT key, kind, value FROM kv ORDER BY key", nullptr, rows)) return rows;
  if (rows.empty()) {
    scanRows(db.get(), "SELECT key, kind, value FROM kv ORDER BY key DESC", nullptr, rows);
  } else {
    const std::string last = rows.back().key;
    scanRows(db.get(), "SELECT key, kind, value FROM kv WHERE key > ?1 ORDER BY key DESC", &last, rows);
  }
  return rows;
}

/// Copies salvaged rows into the fresh store file in one transaction; rows the table's own checks
/// refuse are left out. Returns how many it kept.
std::size_t keepSalvagedRows(sqlite3* db, const std::vector<SalvagedRow>& rows) {
  if (rows.empty() || execute(db, "BEGIN IMMEDIATE")) return 0;
  Problem problem;
  StatementPtr insert = prepare(db, "INSERT OR IGNORE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", problem);
  std::size_t kept = 0;
  for (const SalvagedRow& row : rows) {
    if (!insert) break;
    StatementUse use(insert.get());
    sqlite3_bind_text(use.get(), 1, row.key.c_str(), static_cast<int>(row.key.size()), SQLITE_STATIC);
    sqlite3_bind_text(use.get(), 2, row.kind.c_str(), static_cast<int>(row.kind.size()), SQLITE_STATIC);
    sqlite3_bind_value(use.get(), 3, row.value.get());
    if (sqlite3_step(use.get()) == SQLITE_DONE) kept += static_cast<std::size_t>(sqlite3_changes(db));
  }
  if (!insert || execute(db, "COMMIT")) {
    execute(db, "ROLLBACK");
    return 0;
  }
  return kept;
}

class SqliteBackend final : public StoreBackend {
 public:
  SqliteBackend(CheckedDb checked, std::string path, Log log, std::string openingNotice)
      : db_(std::move(checked.db)), statements_(std::move(checked.statements)), readOnly_(checked.readOnly),
        path_(std::move(path)), log_(std::move(log)), openingNotice_(std::move(openingNotice)) {}

  StoredRead read(std::string_view key) const override {
    if (!statements_.select) return {};
    StatementUse use(statements_.select.get());
    bindKey(use, key);
    int code = sqlite3_step(use.get());
    if (code == SQLITE_DONE) return {};
    if (code != SQLITE_ROW) {
      if (log_) {
        log_(fmt::format("store: cannot read key {:?} in {}: {}", std::string(key), path_, describe(code)));
      }
      return {std::nullopt, {}, true};
    }
    return rowRead(use.get(), 0);
  }

  std::optional<std::vector<std::pair<std::string, StoredRead>>> readAll() const override {
    std::vector<std::pair<std::string, StoredRead>> rows;
    if (!statements_.select) return rows;  // an empty read-only file: no table, every key absent
    Problem problem;
    StatementPtr all = prepare(db_.get(), "SELECT kind, value, key FROM kv", problem);
    if (!all) return std::nullopt;
    int code;
    while ((code = sqlite3_step(all.get())) == SQLITE_ROW) {
      const char* key = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 2));
      rows.emplace_back(std::string(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all.get(), 2))),
                        rowRead(all.get(), 0));
    }
    if (code != SQLITE_DONE) return std::nullopt;
    return rows;
  }

  std::string write(std::string_view key, const StoredValue& value) override {
    if (readOnly_) return "the file is read-only";
    StatementUse use(statements_.upsert.get());
    bindKey(use, key);
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
      sqlite3_bind_text(use.get(), 2, "int", -1, SQLITE_STATIC);
      sqlite3_bind_int64(use.get(), 3, *i);
    } else {
      sqlite3_bind_text(use.get(), 2, "float", -1, SQLITE_STATIC);
      sqlite3_bind_double(use.get(), 3, std::get<double>(value));
    }
    return finish(use);
  }

  std::string remove(std::string_view key) override {
    if (readOnly_) return "the file is read-only";
    StatementUse use(statements_.remove.get());
    bindKey(use, key);
    return finish(use);
  }

  /// All the changes in one transaction, or none of them.
  std::vector<std::string> commit(const std::vector<StoreChange>& changes) override {
    const std::string problem = commitAll(changes);
    return std::vector<std::string>(changes.size(), problem);
  }

  std::string location() const override { return path_; }

  std::string cannotKeepWrites() const override {
    return readOnly_ ? fmt::format("the save file {} is read-only", path_) : "";
  }

  std::string openingNotice() const override { return openingNotice_; }

 private:
  static void bindKey(const StatementUse& use, std::string_view key) {
    // An empty view may have no data pointer, which SQLite would bind as NULL rather than "".
    sqlite3_bind_text(use.get(), 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  }

  /// The kind and value in columns `first` and `first + 1` of the current row, as a read finds them.
  static StoredRead rowRead(sqlite3_stmt* row, int first) {
    const unsigned char* kindText = sqlite3_column_text(row, first);
    std::string_view kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    int type = sqlite3_column_type(row, first + 1);
    if (kind == "int" && type == SQLITE_INTEGER) return {StoredValue{sqlite3_column_int64(row, first + 1)}, {}};
    if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      return {StoredValue{sqlite3_column_double(row, first + 1)}, {}};
    }
    return {std::nullopt, fmt::format("a {} value in a row of kind {}", typeName(type), kind)};
  }

  static const char* typeName(int type) {
    switch (type) {
      case SQLITE_INTEGER: return "integer";
      case SQLITE_FLOAT: return "real";
      case SQLITE_TEXT: return "text";
      case SQLITE_BLOB: return "blob";
      default: return "null";
    }
  }

  std::string commitAll(const std::vector<StoreChange>& changes) {
    if (readOnly_) return "the file is read-only";
    if (int code = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); code != SQLITE_OK) {
      return describe(code);
    }
    std::string problem;
    for (const StoreChange& change : changes) {
      problem = change.value ? write(change.key, *change.value) : remove(change.key);
      if (!problem.empty()) break;
    }
    if (problem.empty()) {
      if (int code = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr); code != SQLITE_OK) {
        problem = describe(code);
      }
    }
    // A failed statement or commit may have ended the transaction already; then this does nothing.
    if (!problem.empty() && !sqlite3_get_autocommit(db_.get())) {
      sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return problem;
  }

  std::string finish(const StatementUse& use) const {
    int code = sqlite3_step(use.get());
    return code == SQLITE_DONE ? "" : describe(code);
  }

  std::string describe(int code) const {
    return fmt::format("{} ({})", sqlite3_errmsg(db_.get()), sqlite3_errstr(code));
  }

  DbPtr db_;  // declared first: the statements are finalized before it closes
  Statements statements_;
  bool readOnly_;
  std::string path_;
  Log log_;
  std::string openingNotice_;
};

std::string salvageNotice(std::size_t kept) {
  if (kept == 0) return "The saved progress was damaged and nothing could be read from it; the game starts over.";
  return fmt::format("The saved progress was damaged; {} saved value{} could be read and {} kept, the rest starts over.",
                     kept, kept == 1 ? "" : "s", kept == 1 ? "is" : "are");
}

/// Moves a damaged file aside, starts a fresh one and copies into it what can still be read.
std::unique_ptr<StoreBackend> replaceDamaged(const std::string& path, const Problem& problem, const Log& log) {
  std::string moveError;
  std::optional<std::string> aside = moveAside(path, moveError);
  if (!aside) {
    log(fmt::format("store: {} is not usable ({}) and could not be moved aside ({}); it is left as it is",
                    path, problem.text, moveError));
    return nullptr;
  }
  CheckedDb fresh = openWaiting(path, Access::ReadWrite);
  if (!fresh.db) {
    log(fmt::format("store: {} is not usable ({}); moved it to {}, but cannot create a new one: {}", path,
                    problem.text, *aside, fresh.problem.text));
    return nullptr;
  }
  const std::size_t kept = keepSalvagedRows(fresh.db.get(), salvageRows(*aside));
  log(fmt::format("store: {} is not usable ({}); moved it to {} and started a new store with the {} value{} "
                  "that could still be read",
                  path, problem.text, *aside, kept, kept == 1 ? "" : "s"));
  return std::make_unique<SqliteBackend>(std::move(fresh), path, log, salvageNotice(kept));
}

}  // namespace

std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path, const Log& log) {
  const Log report = [&](const std::string& line) {
    if (log) log(line);
  };
  if (std::string error = ensureParentFolder(path); !error.empty()) {
    report(fmt::format("store: cannot create {}: {}", path, error));
    return nullptr;
  }
  CheckedDb checked = openWaiting(path, Access::ReadWrite);
  if (checked.problem.kind == Problem::Kind::ReadOnly) checked = openWaiting(path, Access::ReadOnly);
  // In a folder that cannot be written SQLite cannot make the index its readers of a WAL file
  // need; no one can change the file there either, so it is read as one that does not change.
  if (!checked.db && checked.problem.kind != Problem::Kind::Damaged && anyFileExists(path) &&
      access(fs::path(path).parent_path().c_str(), W_OK) != 0)
    checked = openWaiting(path, Access::Immutable);
  if (checked.db) return std::make_unique<SqliteBackend>(std::move(checked), path, log, "");
  if (checked.problem.kind == Problem::Kind::Damaged) return replaceDamaged(path, checked.problem, report);
  if (!anyFileExists(path)) {
    report(fmt::format("store: cannot create {}: {}", path, checked.problem.text));
  } else {
    report(fmt::format("store: cannot open {} now ({}); it is left as it is", path, checked.problem.text));
  }
  return nullptr;
}

std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, const Log& log) {
  std::unique_ptr<StoreBackend> backend = makeSqliteBackend(path, log);
  if (!backend) return nullptr;
  // A file that keeps no writes fails each at once: on the caller the trace says so in the frame
  // of the write, the same every run.
  const StoreWrites writes = backend->cannotKeepWrites().empty() ? StoreWrites::OnAWriterThread : StoreWrites::OnTheCaller;
  return std::make_unique<KeyValueStore>(std::move(backend), log, writes);
}

}  // namespace fb
