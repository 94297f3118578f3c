// The store backend in one SQLite file: it keeps rows and reads them back; the front judges them.
//
// Durability: the file runs in WAL mode with synchronous=FULL. Each set is its own autocommit
// transaction, and SQLite syncs the WAL before the commit returns, so a value survives a crash
// or power loss once the call is back. (WAL with synchronous=NORMAL would skip that sync and
// could lose the last writes; the rollback journal would need several syncs per write.)
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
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

/// An open, checked database, or why the file cannot serve as the store.
struct CheckedDb {
  DbPtr db;
  Statements statements;
  std::string problem;
};

std::string errorText(sqlite3* db, int code) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

StatementPtr prepare(sqlite3* db, const char* sql, std::string& problem) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  if (code != SQLITE_OK && problem.empty()) problem = errorText(db, code);
  return StatementPtr(raw);
}

/// Runs a statement that returns rows and collects the first column of each as text.
std::optional<std::vector<std::string>> firstColumn(sqlite3* db, const char* sql, std::string& problem) {
  StatementPtr statement = prepare(db, sql, problem);
  if (!statement) return std::nullopt;
  std::vector<std::string> rows;
  int code;
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (code != SQLITE_DONE) {
    problem = errorText(db, code);
    return std::nullopt;
  }
  return rows;
}

std::string integrityProblem(sqlite3* db) {
  std::string problem;
  auto rows = firstColumn(db, "PRAGMA quick_check", problem);
  if (!rows) return problem;
  if (rows->size() == 1 && rows->front() == "ok") return {};
  return "integrity check failed: " + (rows->empty() ? std::string("no answer") : rows->front());
}

/// Empty when the file holds exactly the store's table or nothing at all (`isNew`).
std::string schemaProblem(sqlite3* db, bool& isNew) {
  std::string problem;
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
  return fmt::format("unexpected schema (user_version {}, objects: {})", userVersion,
                     found.empty() ? "none" : found);
}

std::string execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  std::string problem = code == SQLITE_OK ? "" : (message ? message : sqlite3_errstr(code));
  sqlite3_free(message);
  return problem;
}

std::string createSchema(sqlite3* db) {
  std::string sql = fmt::format("BEGIN; {}; PRAGMA user_version = {}; COMMIT;", kCreateTable, kSchemaVersion);
  std::string problem = execute(db, sql.c_str());
  if (!problem.empty()) execute(db, "ROLLBACK");
  return problem;
}

/// Opens `path` and checks it is a healthy store file (or a new one); prepares the statements.
/// Nothing is written to the file before the checks pass.
CheckedDb openChecked(const std::string& path) {
  CheckedDb result;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    result.problem = "a folder is in its place";
    return result;
  }
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  result.db.reset(raw);
  auto fail = [&](std::string problem) {
    result.statements = {};
    result.db.reset();
    result.problem = std::move(problem);
    return std::move(result);
  };
  if (code != SQLITE_OK) return fail(errorText(raw, code));
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file can only be opened read-only");
  if (std::string problem = integrityProblem(db); !problem.empty()) return fail(problem);
  bool isNew = false;
  if (std::string problem = schemaProblem(db, isNew); !problem.empty()) return fail(problem);

  std::string problem;
  auto mode = firstColumn(db, "PRAGMA journal_mode = WAL", problem);
  if (!mode) return fail(problem);
  if (problem = execute(db, "PRAGMA synchronous = FULL"); !problem.empty()) return fail(problem);
  if (isNew) {
    if (problem = createSchema(db); !problem.empty()) return fail(problem);
  }
  result.statements.select = prepare(db, "SELECT kind, value FROM kv WHERE key = ?1", problem);
  result.statements.upsert = prepare(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", problem);
  result.statements.remove = prepare(db, "DELETE FROM kv WHERE key = ?1", problem);
  if (!problem.empty()) return fail(problem);
  return result;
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

class SqliteBackend final : public StoreBackend {
 public:
  SqliteBackend(CheckedDb checked, std::string path, Log log)
      : db_(std::move(checked.db)), statements_(std::move(checked.statements)), path_(std::move(path)),
        log_(std::move(log)) {}

  StoredRead read(std::string_view key) const override {
    StatementUse use(statements_.select.get());
    bindKey(use, key);
    int code = sqlite3_step(use.get());
    if (code == SQLITE_DONE) return {};
    if (code != SQLITE_ROW) {
      reportError("read", key, code);
      return {};
    }
    const unsigned char* kindText = sqlite3_column_text(use.get(), 0);
    std::string_view kind = kindText ? reinterpret_cast<const char*>(kindText) : "";
    int type = sqlite3_column_type(use.get(), 1);
    if (kind == "int" && type == SQLITE_INTEGER) return {StoredValue{sqlite3_column_int64(use.get(), 1)}, {}};
    if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      return {StoredValue{sqlite3_column_double(use.get(), 1)}, {}};
    }
    return {std::nullopt, fmt::format("a {} value in a row of kind {}", typeName(type), kind)};
  }

  void write(std::string_view key, const StoredValue& value) override {
    StatementUse use(statements_.upsert.get());
    bindKey(use, key);
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
      sqlite3_bind_text(use.get(), 2, "int", -1, SQLITE_STATIC);
      sqlite3_bind_int64(use.get(), 3, *i);
    } else {
      sqlite3_bind_text(use.get(), 2, "float", -1, SQLITE_STATIC);
      sqlite3_bind_double(use.get(), 3, std::get<double>(value));
    }
    finish(use, "write", key);
  }

  void remove(std::string_view key) override {
    StatementUse use(statements_.remove.get());
    bindKey(use, key);
    finish(use, "delete", key);
  }

  std::string location() const override { return path_; }

 private:
  static void bindKey(const StatementUse& use, std::string_view key) {
    // An empty view may have no data pointer, which SQLite would bind as NULL rather than "".
    sqlite3_bind_text(use.get(), 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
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

  void finish(const StatementUse& use, const char* action, std::string_view key) {
    int code = sqlite3_step(use.get());
    if (code != SQLITE_DONE) reportError(action, key, code);
  }

  void reportError(const char* action, std::string_view key, int code) const {
    if (log_) {
      log_(fmt::format("store: cannot {} key {:?} in {}: {} ({})", action, std::string(key), path_,
                       sqlite3_errmsg(db_.get()), sqlite3_errstr(code)));
    }
  }

  DbPtr db_;  // declared first: the statements are finalized before it closes
  Statements statements_;
  std::string path_;
  Log log_;
};

}  // namespace

std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path, const Log& log) {
  auto report = [&](const std::string& line) {
    if (log) log(line);
  };
  if (std::string error = ensureParentFolder(path); !error.empty()) {
    report(fmt::format("store: cannot create {}: {}", path, error));
    return nullptr;
  }
  CheckedDb checked = openChecked(path);
  if (checked.db) return std::make_unique<SqliteBackend>(std::move(checked), path, log);

  if (!anyFileExists(path)) {
    report(fmt::format("store: cannot create {}: {}", path, checked.problem));
    return nullptr;
  }
  std::string moveError;
  std::optional<std::string> aside = moveAside(path, moveError);
  if (!aside) {
    report(fmt::format("store: {} is not usable ({}) and could not be moved aside ({}); it is left as it is",
                       path, checked.problem, moveError));
    return nullptr;
  }
  report(fmt::format("store: {} is not usable ({}); moved it to {} and started an empty store", path,
                     checked.problem, *aside));
  CheckedDb fresh = openChecked(path);
  if (fresh.db) return std::make_unique<SqliteBackend>(std::move(fresh), path, log);
  report(fmt::format("store: cannot create {}: {}", path, fresh.problem));
  return nullptr;
}

std::unique_ptr<KeyValueStore> makeSqliteStore(const std::string& path, const Log& log) {
  std::unique_ptr<StoreBackend> backend = makeSqliteBackend(path, log);
  return backend ? std::make_unique<KeyValueStore>(std::move(backend), log) : nullptr;
}

}  // namespace fb
