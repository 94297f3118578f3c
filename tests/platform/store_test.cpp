/*
 * Tests the key-value store from its front down to the SQLite file. The front answers reads from
 * memory and passes writes to a backend, either on the caller's thread or on a writer thread; on
 * the latter a set only means "accepted", `flush()` tells whether it was kept, and
 * `deliverReports()` brings failures back to the caller. One group runs the same checks over
 * several backends, others use backends that fill up or hold commits at a gate, and the last ones
 * damage, lock, edit or share real files. Throughout, play must go on with the right values even
 * when saving fails.
 */
#include "platform/store.hpp"

#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/engine.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"
#include "support/store_fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <csignal>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fb {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// A folder of its own under the test temp dir, removed at the end.
class TempFolder {
 public:
  // Joins suite name, test name and a random number, so tests running at the same time do not
  // share a folder. It needs a running test, because the current test info is null outside one.
  TempFolder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("fixbench-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    // Names of parameterized tests contain slashes, as in "Backends/AnyStoreTest"; left in, they
    // would make nested folders, and removal would take just the innermost.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = fs::path(testing::TempDir()) / name;
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Builds the path and creates nothing, so a name like "data/save.db" points into a folder that
  // does not exist yet.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Reads raw bytes without skipping whitespace or changing line ends, so files can be compared
// exactly. A file that cannot be opened reads as an empty string.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file; the temporary stream closes it before the next statement runs.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs SQL on a database file directly, as another program would.
void runSql(const std::string& path, const std::string& sql) {
  // The assertions here leave this helper only; the calling test goes on after a failure.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before its buffer is freed, and the connection is closed before the
  // result is checked, so a failing statement does not leave the file open for the rest of the
  // test.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

/// The first column of each row `sql` gives, as text.
std::vector<std::string> queryRows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  // Opened read-only, so a missing file is not created by looking at it. A file or query that
  // fails gives an empty list, which the callers' comparisons then reject.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // SQLite keeps this text only until the next step, so it is copied into `rows`. An SQL
        // NULL becomes the word "NULL".
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
    }
    // The statement has to go before the connection: `sqlite3_close` refuses to close while one is
    // left. A null statement is accepted here.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// --- Behaviour every store shares -------------------------------------------------------------

using Change = std::tuple<std::string, std::optional<StoredValue>, bool>;

struct BackendCase {
  const char* name;
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing.
  std::unique_ptr<StoreBackend> (*make)(const TempFolder& folder);
  StoreWrites writes = StoreWrites::OnTheCaller;
};

// Googletest finds this by argument type and prints the name in failure messages instead of the
// bytes of the struct.
void PrintTo(const BackendCase& backend, std::ostream* out) { *out << backend.name; }

/// The front over one backend; `plant` puts a raw value in the backend, as an edit outside the
/// game would, before the store is made (a store reads the file whole when it is made).
class AnyStoreTest : public testing::TestWithParam<BackendCase> {
 protected:
  // Makes just the backend. The store waits for the first `store()` call, which leaves the test
  // time to plant values.
  void SetUp() override {
    backend_ = GetParam().make(folder_);
    ASSERT_NE(backend_, nullptr);
  }
  // Makes the store on first use and returns the same one afterwards. The move leaves `backend_`
  // null, and `plant` relies on that to notice a value that comes too late to be read.
  KeyValueStore& store() {
    if (!store_) {
      store_ = std::make_unique<KeyValueStore>(std::move(backend_), [this](const std::string& line) { log_.push_back(line); },
                                               GetParam().writes);
      store_->setChangeListener([this](std::string_view key, const std::optional<StoredValue>& stored, bool saved) {
        // The key arrives as a view, so it is copied into a string that the list can keep after
        // the callback has returned.
        changes_.push_back({std::string(key), stored, saved});
      });
    }
    return *store_;
  }
  // Writes past the front and its checks, so values the front would refuse, such as an infinity,
  // can be put in place.
  void plant(const std::string& key, StoredValue value) {
    ASSERT_NE(backend_, nullptr) << "plant values before the store is made";
    backend_->write(key, value);
  }
  // Looks for the key with its quotes, so a line about "old_coins" is not counted for "coins".
  std::vector<std::string> logLinesAbout(const std::string& key) const {
    std::vector<std::string> lines;
    for (const std::string& line : log_) {
      if (line.find("\"" + key + "\"") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // The order of these members matters, as they are destroyed from the last to the first: the
  // store goes first, while the lists its callbacks write to still exist, and the folder goes
  // last, once the database file is closed.
  TempFolder folder_;
  std::vector<std::string> log_;
  std::vector<Change> changes_;
  std::unique_ptr<StoreBackend> backend_;  // until the store takes it
  std::unique_ptr<KeyValueStore> store_;
};

// The two SQLite entries make the same backend and differ in the thread that writes, so a
// difference between their results points at the threading.
const BackendCase kBackends[] = {
    {"Memory", [](const TempFolder&) { return makeMemoryBackend(); }},
    {"Sqlite", [](const TempFolder& folder) { return makeSqliteBackend(folder.file("save.db"), {}); }},
    {"SqliteOnAWriterThread", [](const TempFolder& folder) { return makeSqliteBackend(folder.file("save.db"), {}); },
     StoreWrites::OnAWriterThread},
};

// The name of the case ends the test name, as in ".../MissingKeyReadsTheFallback/Sqlite". Such
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AnyStoreTest, testing::ValuesIn(kBackends),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(AnyStoreTest, MissingKeyReadsTheFallback) {
  EXPECT_FALSE(store().hasKey("level1_best"));
  EXPECT_EQ(store().getInt("level1_best"), 0);
  EXPECT_EQ(store().getInt("level1_best", 7), 7);
  EXPECT_EQ(store().getFloat("volume"), 0.0f);
  EXPECT_EQ(store().getFloat("volume", 0.8f), 0.8f);
  // A missing key is normal on a new save, so reading one must not fill the log.
  EXPECT_THAT(log_, testing::IsEmpty());
}

TEST_P(AnyStoreTest, EachKeyKeepsItsOwnValue) {
  using namespace std::string_literals;
  struct IntCase {
    std::string key;
    int value;
  };
  // Keys come from outside: quotes, SQL, non-ASCII, empty, and a key that differs only after a NUL.
  const std::vector<IntCase> ints = {
      {"coins", 1250},          {"", -1},        {"it's", INT_MAX},           {"'); DROP TABLE kv; --", INT_MIN},
      {"niveau_é_ключ", 0},     {"a", 11},       {"a\0b"s, 12},
  };
  // Includes the smallest denormal and both ends of the float range, which must come back bit for
  // bit, not rounded to zero or infinity.
  const std::vector<std::pair<std::string, float>> floats = {
      {"volume", 0.1f}, {"sensitivity", -3.75f}, {"huge", 1e30f},     {"tiny", FLT_TRUE_MIN},
      {"largest", FLT_MAX}, {"lowest", -FLT_MAX},
  };
  // All writes come before the first read, so that two keys taken for one would show. If keys were
  // cut at the NUL, "a" would read 12 instead of 11.
  for (const auto& [key, value] : ints) store().setInt(key, value);
  for (const auto& [key, value] : floats) store().setFloat(key, value);

  for (const auto& [key, value] : ints) {
    EXPECT_TRUE(store().hasKey(key)) << key;
    // The fallback 99 is none of the written values, so a lost key cannot pass for a kept one.
    EXPECT_EQ(store().getInt(key, 99), value) << key;
  }
  for (const auto& [key, value] : floats) EXPECT_EQ(store().getFloat(key, 99), value) << key;
  EXPECT_THAT(log_, testing::IsEmpty());
}

TEST_P(AnyStoreTest, WritingAgainReplacesValueAndKind) {
  store().setInt("best", 5);
  store().setInt("best", 6);
  EXPECT_EQ(store().getInt("best"), 6);

  // The same key changes kind, from int to float and back. Afterwards it holds the int 4, which
  // the float read converts to 4.0; a leftover 2.5 would mean that the kinds are kept side by
  // side.
  store().setFloat("best", 2.5f);
  EXPECT_EQ(store().getFloat("best"), 2.5f);
  store().setInt("best", 4);
  EXPECT_EQ(store().getFloat("best"), 4.0f);
}

struct StoredCase {
  const char* name;
  // The raw value as a backend holds it, either a 64-bit integer or a double.
  StoredValue stored;
  std::optional<int> asInt;      // nullopt: the read gives the fallback
  std::optional<float> asFloat;  // likewise
  // Set when at least one of the two reads has to fall back because the value does not fit.
  bool logged;
};

// 2147483648, one more than `INT_MAX`. The shift is done in 64 bits because the result does not
// fit an int.
constexpr std::int64_t kIntRange = std::int64_t{1} << 31;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Whatever a backend holds, the front reads it one way: as written, converted, or as absent.
const StoredCase kStoredCases[] = {
    {"IntAsItself", std::int64_t{-42}, -42, -42.0f, false},
    {"IntMax", kIntRange - 1, INT_MAX, 2147483648.0f, false},
    {"IntMin", -kIntRange, INT_MIN, -2147483648.0f, false},
    {"IntToNearestFloat", std::int64_t{16777217}, 16777217, 16777216.0f, false},
    {"FloatBelowHalfRoundsDown", double{2.4f}, 2, 2.4f, false},
    {"FloatHalfRoundsAwayFromZero", 2.5, 3, 2.5f, false},
    {"NegativeHalfRoundsAwayFromZero", -2.5, -3, -2.5f, false},
    {"NegativeFloatRoundsToNearest", double{-2.6f}, -3, -2.6f, false},
    {"LargestFloatBelowTheIntRange", double{2147483520.0f}, 2147483520, 2147483520.0f, false},
    {"FloatAtIntMin", -2147483648.0, INT_MIN, -2147483648.0f, false},
    {"DoubleReadsAsNearestFloat", 0.1, 0, 0.1f, false},
    // A float that is a fine float but has no int value: only the int read falls back.
    {"FloatJustPastIntMax", 2147483648.0, std::nullopt, 2147483648.0f, true},
    {"FloatJustPastIntMin", -2147483904.0, std::nullopt, -2147483904.0f, true},
    {"HugeFloat", double{1e20f}, std::nullopt, 1e20f, true},
    // Values the front never writes, as an edit of the file could leave them.
    {"IntJustPastTheRange", kIntRange, std::nullopt, std::nullopt, true},
    {"IntJustBelowTheRange", -kIntRange - 1, std::nullopt, std::nullopt, true},
    {"PlusInfinity", kInfinity, std::nullopt, std::nullopt, true},
    {"MinusInfinity", -kInfinity, std::nullopt, std::nullopt, true},
    {"BeyondTheFloatRange", 1e300, std::nullopt, std::nullopt, true},
};

TEST_P(AnyStoreTest, EveryStoredValueReadsOneWay) {
  // Planted in one go, since the first `store()` call below reads the backend and ends planting.
  // Some cases sit right at a limit: 16777217 is 2^24 + 1, which a float cannot hold, so it reads
  // as 16777216; 2147483520 is the last float below 2^31 and still has an int value.
  for (const StoredCase& c : kStoredCases) plant(c.name, c.stored);
  for (const StoredCase& c : kStoredCases) {
    SCOPED_TRACE(c.name);
    // The second round shows that a read changes nothing: same answers, and no further log line.
    for (int round = 0; round < 2; ++round) {
      // The two fallbacks, 99 and 99.5, occur in no case, so a result equal to one proves that the
      // fallback was used.
      EXPECT_EQ(store().getInt(c.name, 99), c.asInt.value_or(99));
      EXPECT_EQ(store().getFloat(c.name, 99.5f), c.asFloat.value_or(99.5f));
      // A key counts as present when it can be read as a float. 2147483648.0 is therefore present
      // although its int read falls back, while the integer 2147483648 is absent for both reads.
      EXPECT_EQ(store().hasKey(c.name), c.asFloat.has_value());
    }
    // A bad value is logged on the first read that meets it, not on every read.
    EXPECT_EQ(logLinesAbout(c.name).size(), c.logged ? 1u : 0u);
  }
  // Reading, converting and rejecting are not changes and must not reach the listener.
  EXPECT_THAT(changes_, testing::IsEmpty());
}

TEST_P(AnyStoreTest, ABadValueIsLoggedOnceAndAWriteReplacesIt) {
  // The integer 2147483648, one past what `getInt` can return.
  plant("coins", kIntRange);
  store().getInt("coins");
  store().getInt("coins");
  store().setInt("coins", 10);
  EXPECT_EQ(store().getInt("coins"), 10);
  EXPECT_TRUE(store().hasKey("coins"));

  // Still one line after two bad reads, the write and the good reads. It names both the key and
  // the value found, so that a player's file can be looked into.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("2147483648"));
  EXPECT_THAT(log_[0], HasSubstr("\"coins\""));
}

TEST_P(AnyStoreTest, ANonFiniteFloatIsRefusedAndTheKeyKeepsItsValue) {
  const float refused[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  for (float value : refused) {
    SCOPED_TRACE(value);
    // The three refused values share one store, so good values are written again at the start of
    // each round.
    store().setFloat("volume", 0.5f);
    store().setInt("coins", 7);
    // The two writes above are reported as changes themselves; without clearing, they would hide
    // whether the refused ones were.
    changes_.clear();
    log_.clear();

    store().setFloat("volume", value);
    // This key holds an int. A refused float must leave its kind alone too, not just its number.
    store().setFloat("coins", value);
    store().setFloat("never_written", value);

    EXPECT_EQ(store().getFloat("volume"), 0.5f);
    EXPECT_EQ(store().getInt("coins"), 7);
    EXPECT_FALSE(store().hasKey("never_written"));
    EXPECT_THAT(changes_, testing::IsEmpty()) << "a refused write is not reported as a change";
    EXPECT_EQ(logLinesAbout("volume").size(), 1u);
    EXPECT_EQ(logLinesAbout("coins").size(), 1u);
    // Each refused write logs one line for its key, even where there was no old value to keep.
    EXPECT_EQ(logLinesAbout("never_written").size(), 1u);
  }
}

TEST_P(AnyStoreTest, ChangesAreReportedAsStored) {
  store().setInt("coins", -3);
  store().setFloat("volume", 0.1f);
  store().deleteKey("coins");

  // The listener sees the stored form: ints widened to 64 bits and floats to double. The second
  // value is `double{0.1f}`, about 0.1000000015, and not the double 0.1. A delete is reported with
  // no value.
  EXPECT_THAT(changes_, testing::ElementsAre(Change{"coins", StoredValue{std::int64_t{-3}}, true},
                                              Change{"volume", StoredValue{double{0.1f}}, true},
                                              Change{"coins", std::nullopt, true}));
  EXPECT_TRUE(store().saving());
  EXPECT_THAT(store().notices(), testing::IsEmpty());
}

TEST_P(AnyStoreTest, DeleteRemovesOnlyThatKey) {
  store().setInt("a", 1);
  store().setFloat("b", 2);
  store().deleteKey("a");
  // Deleting a key that does not exist must neither fail nor touch the others.
  store().deleteKey("never_written");

  EXPECT_FALSE(store().hasKey("a"));
  EXPECT_EQ(store().getInt("a", 9), 9);
  EXPECT_EQ(store().getFloat("b"), 2.0f);
}

// --- Writes the backend cannot keep ------------------------------------------------------------

using test::FillableBackend;
using test::kDiskFull;

// Asks the backend directly, past the values the front keeps in memory, to tell what was kept from
// what the game merely sees.
std::optional<StoredValue> onDisk(const StoreBackend& backend, const std::string& key) {
  return backend.read(key).value;
}

// A failed write used to be reported as stored, vanish from the next read, and go untold.
TEST(FullDiskTest, AFailedWriteIsReportedReadsStayRightAndThePlayerIsToldOnce) {
  // The backend holds this flag by reference: setting it to true makes later writes fail, setting
  // it back makes room again.
  bool full = false;
  auto backend = std::make_unique<FillableBackend>(full);
  // Taken before the move below, which leaves `backend` null. The store then owns the backend, so
  // the reference is good while the store lives.
  const StoreBackend& disk = backend->kept();
  std::vector<std::string> log;
  std::vector<Change> changes;
  std::vector<StoreNotice> told;
  // With no third argument writes happen on the calling thread, so each set returns its own
  // failure and no flush or delivery is needed.
  KeyValueStore store(std::move(backend), [&](const std::string& line) { log.push_back(line); });
  store.setChangeListener([&](std::string_view key, const std::optional<StoredValue>& stored, bool saved) {
    changes.push_back({std::string(key), stored, saved});
  });
  store.setNoticeListener([&](const StoreNotice& notice) { told.push_back(notice); });

  EXPECT_TRUE(store.setInt("COINS", 100));
  EXPECT_TRUE(store.setInt("gone", 1));
  full = true;
  // The four failing calls cover a replaced value, a new key, a float and a delete.
  EXPECT_FALSE(store.setInt("COINS", 150));
  EXPECT_FALSE(store.setInt("PCLevel0Unlocked", 1));
  EXPECT_FALSE(store.setFloat("SOUND_VOLUME", 0.5f));
  EXPECT_FALSE(store.deleteKey("gone"));

  // Reads follow what the game asked for, although the backend refused it.
  EXPECT_EQ(store.getInt("COINS"), 150);
  EXPECT_EQ(store.getInt("PCLevel0Unlocked"), 1) << "on a fresh install the first level must not stay locked";
  EXPECT_EQ(store.getFloat("SOUND_VOLUME"), 0.5f);
  EXPECT_FALSE(store.hasKey("gone"));
  // The backend still has the value from before the disk filled up, and the key whose delete
  // failed is still there.
  EXPECT_EQ(onDisk(disk, "COINS"), StoredValue{std::int64_t{100}});
  EXPECT_TRUE(onDisk(disk, "gone"));
  EXPECT_FALSE(store.saving());
  // Failed changes are reported with the value the game now sees and `saved` false, in order with
  // the successful ones.
  EXPECT_THAT(changes, testing::ElementsAre(Change{"COINS", StoredValue{std::int64_t{100}}, true},
                                            Change{"gone", StoredValue{std::int64_t{1}}, true},
                                            Change{"COINS", StoredValue{std::int64_t{150}}, false},
                                            Change{"PCLevel0Unlocked", StoredValue{std::int64_t{1}}, false},
                                            Change{"SOUND_VOLUME", StoredValue{double{0.5f}}, false},
                                            Change{"gone", std::nullopt, false}));
  // Four failures, but one log line and one notice: a full disk would otherwise bring a message
  // with each write.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr(kDiskFull));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, StoreNotice::Kind::NotSaving);

  // Room again: a key written anew is kept; one not written again lives on in memory only.
  full = false;
  EXPECT_TRUE(store.setInt("COINS", 175));
  EXPECT_EQ(onDisk(disk, "COINS"), StoredValue{std::int64_t{175}});
  // The failed write of the volume is not repeated when room returns; the value stays in memory
  // until the key is set again.
  EXPECT_FALSE(onDisk(disk, "SOUND_VOLUME"));
  EXPECT_EQ(store.getFloat("SOUND_VOLUME"), 0.5f);
  // Neither the recovery nor the write after it adds a notice.
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(log.size(), 1u);
}

// --- Writes on the writer thread -----------------------------------------------------------------

/// What a gated backend was asked to commit, batch by batch, and the gate its commits wait at.
struct Gate {
  // Guards the fields below, which the test thread and the writer thread both use.
  std::mutex mutex;
  // Signals two different events, a new batch and the opened gate. Both sides therefore wait with
  // a condition of their own and are woken with `notify_all`.
  std::condition_variable changed;
  // Starts closed and is never closed again, so once it is open later commits pass without
  // waiting.
  bool open = false;
  bool stuck = false;  // a commit waited for the gate far longer than any test would
  std::vector<std::vector<std::string>> batches;

  // The flag changes under the mutex, so the writer cannot check it, miss the signal and then go
  // to sleep.
  void letThrough() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Returns once at least `count` commits have begun. A batch is fixed from then on, so a write
  // made afterwards must land in a later one; the tests depend on this to know which writes share
  // a batch.
  void waitForBatches(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return batches.size() >= count; });
  }
};

// Gives one short text per change, such as "COINS=600", "SOUND_VOLUME=0.5" or "COINS deleted". The
// missing value is checked first, because the two lines after it look inside.
std::string describeChange(const StoreChange& change) {
  if (!change.value) return change.key + " deleted";
  if (const auto* i = std::get_if<std::int64_t>(&*change.value)) return fmt::format("{}={}", change.key, *i);
  return fmt::format("{}={}", change.key, std::get<double>(*change.value));
}

/// Memory whose commits record their batch and then wait until the gate is open.
class GatedBackend final : public StoreBackend {
 public:
  // Holds the gate by reference, so the gate has to be declared before the store and outlive it.
  explicit GatedBackend(Gate& gate) : gate_(gate) {}
  StoredRead read(std::string_view key) const override { return kept_->read(key); }
  std::string write(std::string_view key, const StoredValue& value) override { return kept_->write(key, value); }
  std::string remove(std::string_view key) override { return kept_->remove(key); }
  std::string location() const override { return "the gated test disk"; }
  // Records the batch first and waits afterwards, so a test can see a commit that has begun but
  // not ended. The wait releases the mutex, which lets the test thread read the batches and open
  // the gate meanwhile.
  std::vector<std::string> commit(const std::vector<StoreChange>& changes) override {
    {
      std::unique_lock<std::mutex> lock(gate_.mutex);
      gate_.batches.emplace_back();
      for (const StoreChange& change : changes) gate_.batches.back().push_back(describeChange(change));
      gate_.changed.notify_all();
      // The time limit turns a hang into a failure: if a set waited for its commit, the test could
      // never reach `letThrough`, and after 20 seconds `stuck` records that.
      if (!gate_.changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate_.open; })) gate_.stuck = true;
    }
    // Called after the block has released the mutex, so the gate is not locked while the changes
    // are written.
    return StoreBackend::commit(changes);
  }

 private:
  Gate& gate_;
  std::unique_ptr<StoreBackend> kept_ = makeMemoryBackend();
};

// Uses the writer thread and an empty log, as these tests look at batches and return values only.
std::unique_ptr<KeyValueStore> gatedStore(Gate& gate) {
  return std::make_unique<KeyValueStore>(std::make_unique<GatedBackend>(gate), StoreLog{}, StoreWrites::OnAWriterThread);
}

// A write used to wait for its commit; now reads see it at once, and what queues meanwhile is one batch.
TEST(WriterThreadTest, ReadsSeeWritesAtOnceAndWritesQueuedDuringACommitGoInOneBatch) {
  Gate gate;
  auto store = gatedStore(gate);
  // The gate is closed, yet the set returns and the next read sees 600: neither waits for the
  // backend.
  EXPECT_TRUE(store->setInt("COINS", 600));
  EXPECT_EQ(store->getInt("COINS"), 600);
  gate.waitForBatches(1);  // the writer now holds that commit at the gate

  // The writer is busy with the first batch, so these four changes pile up. They are not merged:
  // both COINS writes and the delete between them stay in the batch, in the order they were made.
  EXPECT_TRUE(store->setInt("COINS", 700));
  EXPECT_TRUE(store->setFloat("SOUND_VOLUME", 0.5f));
  EXPECT_TRUE(store->deleteKey("COINS"));
  EXPECT_TRUE(store->setInt("COINS", 800));
  EXPECT_EQ(store->getInt("COINS"), 800);
  EXPECT_EQ(store->getFloat("SOUND_VOLUME"), 0.5f);
  // Has to come before the flush, which waits until the queued writes are through the gate.
  gate.letThrough();
  EXPECT_TRUE(store->flush());

  // The writer thread is still alive here, so the batches are read under the mutex.
  std::lock_guard<std::mutex> lock(gate.mutex);
  EXPECT_FALSE(gate.stuck) << "a set waited for a commit";
  EXPECT_THAT(gate.batches, testing::ElementsAre(testing::ElementsAre("COINS=600"),
                                                 testing::ElementsAre("COINS=700", "SOUND_VOLUME=0.5", "COINS deleted",
                                                                      "COINS=800")));
}

TEST(WriterThreadTest, EveryWriteReachesTheBackendInTheOrderItWasMade) {
  Gate gate;
  // With the gate open from the start, how the writes fall into batches depends on timing. That is
  // why the test compares the joined list and not the batches.
  gate.letThrough();
  auto store = gatedStore(gate);
  std::vector<std::string> made;
  for (int i = 0; i < 300; ++i) {
    // Seven keys are used again and again with a delete at each fifth step, so changes to one key
    // follow each other closely: step 4 deletes key_4 and step 11 sets it to 11. Writes that
    // changed places would show in the comparison.
    const std::string key = fmt::format("key_{}", i % 7);
    if (i % 5 == 4) {
      store->deleteKey(key);
      made.push_back(key + " deleted");
    } else {
      store->setInt(key, i);
      made.push_back(fmt::format("{}={}", key, i));
    }
  }
  EXPECT_TRUE(store->flush());

  std::vector<std::string> committed;
  std::lock_guard<std::mutex> lock(gate.mutex);
  // Joins the batches end to end, which keeps the order of the commits.
  for (const auto& batch : gate.batches) committed.insert(committed.end(), batch.begin(), batch.end());
  EXPECT_EQ(committed, made);
}

// Quitting used to be free to drop what was still queued.
TEST(WriterThreadTest, DestroyingTheStoreCommitsWhatIsStillQueued) {
  Gate gate;
  auto store = gatedStore(gate);
  store->setInt("COINS", 1);
  // Makes sure that COINS=1 is already a batch of its own. Without this wait all three writes
  // could go in one and the expected grouping would fail by chance.
  gate.waitForBatches(1);
  store->setInt("COINS", 2);
  store->setInt("STARS", 3);
  gate.letThrough();
  // Destroying the store must wait for the queue. The batches are then read without the mutex,
  // which relies on the writer thread having ended with the store.
  store.reset();

  EXPECT_FALSE(gate.stuck);
  EXPECT_THAT(gate.batches, testing::ElementsAre(testing::ElementsAre("COINS=1"),
                                                 testing::ElementsAre("COINS=2", "STARS=3")));
}

// A write lost on the writer thread used to be reported nowhere: flush says so, and the caller's
// thread hears it once, at delivery.
TEST(WriterThreadTest, AWriteTheWriterCouldNotKeepIsToldByFlushAndOnceAtDelivery) {
  bool full = false;
  auto backend = std::make_unique<FillableBackend>(full);
  const StoreBackend& disk = backend->kept();
  std::vector<std::string> log;
  std::vector<Change> changes;
  KeyValueStore store(std::move(backend), [&](const std::string& line) { log.push_back(line); },
                      StoreWrites::OnAWriterThread);
  store.setChangeListener([&](std::string_view key, const std::optional<StoredValue>& stored, bool saved) {
    changes.push_back({std::string(key), stored, saved});
  });

  store.setInt("COINS", 100);
  // Ends the first commit before the disk is declared full, so that 100 is certain to have been
  // kept.
  EXPECT_TRUE(store.flush());
  full = true;
  EXPECT_TRUE(store.setInt("COINS", 150)) << "accepted";
  EXPECT_TRUE(store.setInt("STARS", 2));
  // False, because writes accepted since the last flush were not kept. This is the earliest point
  // at which the caller can learn of it.
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.saving()) << "the caller hears of it only at delivery";
  EXPECT_THAT(log, testing::IsEmpty());
  // The second delivery finds nothing new and must repeat neither the log line, the notice nor the
  // changes.
  store.deliverReports();
  store.deliverReports();

  EXPECT_FALSE(store.saving());
  EXPECT_EQ(store.getInt("COINS"), 150);
  EXPECT_EQ(onDisk(disk, "COINS"), StoredValue{std::int64_t{100}});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr(kDiskFull));
  ASSERT_EQ(store.notices().size(), 1u);
  EXPECT_EQ(store.notices()[0].kind, StoreNotice::Kind::NotSaving);
  // The two lost writes appear twice: with `saved` true when they were accepted, and with false
  // once delivery brings the result. A listener must expect such a correction after the fact.
  EXPECT_THAT(changes, testing::ElementsAre(Change{"COINS", StoredValue{std::int64_t{100}}, true},
                                            Change{"COINS", StoredValue{std::int64_t{150}}, true},
                                            Change{"STARS", StoredValue{std::int64_t{2}}, true},
                                            Change{"COINS", StoredValue{std::int64_t{150}}, false},
                                            Change{"STARS", StoredValue{std::int64_t{2}}, false}));

  // Room again: the next flush covers only what came after the failed one.
  full = false;
  store.setInt("COINS", 175);
  // True again although 150 was lost earlier: one failure does not mark the later flushes as
  // failed.
  EXPECT_TRUE(store.flush());
  store.deliverReports();
  EXPECT_EQ(onDisk(disk, "COINS"), StoredValue{std::int64_t{175}});
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(store.notices().size(), 1u);
}

// --- The store in the engine ------------------------------------------------------------------

class EngineStoreTest : public test::EngineTest {};

TEST_F(EngineStoreTest, TheTraceShowsEachAcceptedChangeAndTheLogEachRefusal) {
  KeyValueStore& store = engine().store();
  store.setInt("COINS", 600);
  store.setFloat("SOUND_VOLUME", 0.25f);
  // The refused value leaves no line in the trace, which shows changes only, and is told in the
  // log instead.
  store.setFloat("SOUND_VOLUME", std::nanf(""));
  store.deleteKey("COINS");

  // The lines are compared whole, with their fields in alphabetical order. No frame has run yet,
  // so frame and time are zero.
  EXPECT_THAT(test::traceLines(trace(), {"\"event\":\"store\""}),
              testing::ElementsAre(R"({"event":"store","frame":0,"int":600,"key":"COINS","t":0.0})",
                                   R"({"event":"store","float":0.25,"frame":0,"key":"SOUND_VOLUME","t":0.0})",
                                   R"({"deleted":true,"event":"store","frame":0,"key":"COINS","t":0.0})"));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_THAT(logLines()[0], HasSubstr("\"SOUND_VOLUME\""));
}

// A write that failed was traced like one that was kept.
TEST_F(EngineStoreTest, TheTraceMarksAWriteThatWasNotSavedAndTheLogTellsOnce) {
  // Static because the backend keeps a reference to it and the engine with its store is torn down
  // after the locals of the test body are gone.
  static bool full = true;
  restart(fixturesDir(), std::make_unique<KeyValueStore>(std::make_unique<FillableBackend>(full), StoreLog{}));
  engine().store().setInt("COINS", 600);
  engine().store().setInt("COINS", 700);

  // `saved` appears only when it is false; a write that was kept has no such field.
  EXPECT_THAT(test::traceLines(trace(), {"\"event\":\"store\""}),
              testing::ElementsAre(R"({"event":"store","frame":0,"int":600,"key":"COINS","saved":false,"t":0.0})",
                                   R"({"event":"store","frame":0,"int":700,"key":"COINS","saved":false,"t":0.0})"));
  // Two writes fail and the log tells of it once.
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_THAT(logLines()[0], HasSubstr("Progress is not being saved"));
  EXPECT_EQ(engine().store().getInt("COINS"), 700);
}

// Which frame a lost write is traced in must not depend on the writer's timing: the test flushes,
// and the report arrives at the start of the next frame, on the main thread, told once.
TEST_F(EngineStoreTest, AWriteTheWriterCouldNotKeepIsTracedAtTheNextFrameAndToldOnce) {
  static bool full = true;
  restart(fixturesDir(), std::make_unique<KeyValueStore>(std::make_unique<FillableBackend>(full), StoreLog{},
                                                         StoreWrites::OnAWriterThread));
  KeyValueStore& store = engine().store();
  store.setInt("COINS", 600);
  store.deleteKey("gone");
  // Makes the writer finish, and so fail, before the frame begins. Without it the failure might be
  // reported one frame later on a slow machine.
  ASSERT_FALSE(store.flush());
  // The start of this frame delivers the two failures, which is why they are traced in frame 1 at
  // 0.016667 s.
  step();
  store.setInt("COINS", 700);
  ASSERT_FALSE(store.flush());
  step();

  // Each write is traced when it is accepted and again, marked as not saved, in the frame after
  // it. The write of 700 is made once frame 1 has run, so it is accepted under frame 1 and
  // corrected in frame 2.
  EXPECT_THAT(test::traceLines(trace(), {"\"event\":\"store\""}),
              testing::ElementsAre(R"({"event":"store","frame":0,"int":600,"key":"COINS","t":0.0})",
                                   R"({"deleted":true,"event":"store","frame":0,"key":"gone","t":0.0})",
                                   R"({"event":"store","frame":1,"int":600,"key":"COINS","saved":false,"t":0.016667})",
                                   R"({"deleted":true,"event":"store","frame":1,"key":"gone","saved":false,"t":0.016667})",
                                   R"({"event":"store","frame":1,"int":700,"key":"COINS","t":0.016667})",
                                   R"({"event":"store","frame":2,"int":700,"key":"COINS","saved":false,"t":0.033333})"));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_THAT(logLines()[0], HasSubstr("Progress is not being saved"));
  // The second loss comes in a later frame and still adds no second notice.
  EXPECT_EQ(store.notices().size(), 1u);
  EXPECT_EQ(store.getInt("COINS"), 700);
}

// --- The SQLite file ---------------------------------------------------------------------------

class SqliteStoreTest : public testing::Test {
 protected:
  std::unique_ptr<KeyValueStore> open() {
    return makeSqliteStore(path_, [this](const std::string& line) { log_.push_back(line); });
  }

  TempFolder folder_;
  // The "data" folder does not exist at first, so opening the store has to create it. Built from
  // `folder_`, which must therefore be declared first.
  std::string path_ = folder_.file("data/save.db");
  std::vector<std::string> log_;
};

TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
  {
    auto store = open();
    ASSERT_NE(store, nullptr);
    store->setInt("coins", 300);
    store->setFloat("volume", 0.25f);
    // Written and deleted again, to show that a delete reaches the file as well.
    store->setInt("gone", 1);
    store->deleteKey("gone");
  }
  // The first store ended with its block, so this one can know the values only from the file.
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 300);
  EXPECT_EQ(store->getFloat("volume"), 0.25f);
  EXPECT_FALSE(store->hasKey("gone"));
  EXPECT_THAT(log_, testing::IsEmpty());
}

TEST_F(SqliteStoreTest, AWriteIsOnDiskOnceFlushed) {
  // The child ends without closing the store or running any destructor.
  EXPECT_EXIT(
      {
        auto store = open();
        store->setInt("coins", 77);
        const bool kept = store->flush();
        std::_Exit(kept && store->getInt("coins") == 77 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Reopens the file that the child left behind. The child's exit skipped the store's destructor,
  // so only the flush can have put 77 there.
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 77);
}

// Decided behaviour: a store reads the file once; what another program writes later is not seen,
// and the store's own next write of the key wins.
TEST_F(SqliteStoreTest, AnEditByAnotherProgramDuringTheRunIsNotSeenAndTheNextWriteWins) {
  // The store is a temporary: it is destroyed at the end of this statement, which commits the
  // value and closes the file before the next line opens it.
  open()->setInt("COINS", 300);
  auto store = open();
  // Changes one row and adds another, since the running store could miss either or both.
  runSql(path_, "UPDATE kv SET value = 999 WHERE key = 'COINS'; INSERT INTO kv VALUES ('NEW', 'int', 5)");

  EXPECT_EQ(store->getInt("COINS"), 300);
  EXPECT_FALSE(store->hasKey("NEW"));
  store->setInt("COINS", 310);
  // Needed before looking from outside, as the write may still be in the queue.
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(queryRows(path_, "SELECT value FROM kv WHERE key = 'COINS'"), std::vector<std::string>{"310"});
}

struct BadFile {
  const char* name;
  // Puts the bad file at the given path; its parent folder must exist already.
  void (*write)(const std::string& path);
  int keptVolume = 0;  // the store table's "volume" as it reads after the move; 0: nothing was kept
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

// Takes its parameter through `WithParamInterface`, because the fixture it extends is already a
// test and `TestWithParam` would bring in a second one.
class SqliteBadFileTest : public SqliteStoreTest, public testing::WithParamInterface<BadFile> {};

// Fills a proper store with enough rows to span several pages and then overwrites the second and
// third page, bytes 4096 to 12287. The first page with the file header stays whole, so the damage
// is met only when the contents are read.
void writeStoreWithDamagedPages(const std::string& path) {
  {
    auto store = makeSqliteStore(path, {});
    for (int i = 0; i < 2000; ++i) store->setInt("key_" + std::to_string(i), i);
  }
  std::string bytes = readBytes(path);
  // The loop below writes up to byte 12287, so the file has to be longer than that.
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
  writeBytes(path, bytes);
}

const BadFile kBadFiles[] = {
    {"GarbageBytes", [](const std::string& path) { writeBytes(path, "this is not a database\n\x01\x02\xff" + std::string(5000, 'x')); }},
    {"GarbageAfterTheHeader", [](const std::string& path) { writeBytes(path, std::string("SQLite format 3\0", 16) + std::string(8000, '\x7f')); }},
    {"ForeignSchema", [](const std::string& path) {
       // The table is someone else's. Its row named 'volume' holds 5 and must not be taken for a
       // saved value, so nothing is kept.
       runSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('volume', 5);");
     }},
    {"SameTableNameOtherColumns", [](const std::string& path) {
       // Table name and version agree with a store's file, but the column for the kind is missing.
       // The name alone must not be enough to accept it.
       runSql(path, "CREATE TABLE kv (key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES ('volume', 5);"
                    "PRAGMA user_version = 1;");
     }},
    {"StoreTableBesideOthers", [](const std::string& path) {
       {
         // A proper store file to which a foreign table is added. The file is still moved aside,
         // but its one value is carried over, hence the 5 that follows.
         auto store = makeSqliteStore(path, {});
         store->setInt("volume", 5);
       }
       runSql(path, "CREATE TABLE scores (name TEXT);");
     },
     5},
    {"DamagedPages", writeStoreWithDamagedPages},
};

INSTANTIATE_TEST_SUITE_P(Files, SqliteBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(SqliteBadFileTest, IsMovedAsideAndWhatCanBeReadIsKept) {
  fs::create_directories(fs::path(path_).parent_path());
  GetParam().write(path_);
  // Taken before the store opens the file, to prove later that it was moved and not altered.
  const std::string original = readBytes(path_);

  auto store = open();

  ASSERT_NE(store, nullptr);
  const std::string aside = path_ + ".corrupt-1";
  ASSERT_EQ(log_.size(), 1u);
  // The trailing space makes this match the path itself, which the longer name of the moved file
  // would also begin with.
  EXPECT_THAT(log_[0], HasSubstr(path_ + " "));
  EXPECT_THAT(log_[0], HasSubstr(aside));
  // The bytes are the same as before, so whatever the repair could not read can still be looked
  // for by hand.
  EXPECT_EQ(readBytes(aside), original);
  // When nothing was kept, the missing key reads as the fallback 0, which equals `keptVolume` in
  // those cases.
  EXPECT_EQ(store->getInt("volume"), GetParam().keptVolume);
  EXPECT_TRUE(store->saving());
  ASSERT_EQ(store->notices().size(), 1u);
  EXPECT_EQ(store->notices()[0].kind, StoreNotice::Kind::Repaired);
  EXPECT_THAT(store->notices()[0].text, HasSubstr(GetParam().keptVolume ? "1 saved value" : "nothing could be read"));

  store->setInt("coins", 5);
  // Closes the store, so the second opening reads the new file from disk.
  store.reset();
  auto reopened = open();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->getInt("coins"), 5);
  EXPECT_EQ(reopened->getInt("volume"), GetParam().keptVolume);
  // The log is shared by both openings; a second line would mean that the new file had been moved
  // aside in its turn.
  EXPECT_EQ(log_.size(), 1u) << "the fresh file is accepted";
}

// A damaged save used to start the player from zero: the rows on both sides of the damage are kept.
TEST_F(SqliteStoreTest, ADamagedSaveKeepsTheRowsThatCanStillBeRead) {
  constexpr int kRows = 2000;
  fs::create_directories(fs::path(path_).parent_path());
  {
    auto store = open();
    // The numbers are padded to four digits so that text order equals number order: 7 becomes
    // "key_0007". The first and last key then lie at opposite ends of the table.
    for (int i = 0; i < kRows; ++i) store->setInt(fmt::format("key_{:04}", i), i);
  }
  std::string bytes = readBytes(path_);
  // The division drops the remainder and picks a whole page near the middle: with 20 pages, page
  // 10, bytes 40960 to 45055.
  const std::size_t page = 4096, middle = bytes.size() / page / 2;
  for (std::size_t i = middle * page; i < (middle + 1) * page; ++i) bytes[i] = char(0xA5 ^ i);
  writeBytes(path_, bytes);

  auto store = open();

  ASSERT_NE(store, nullptr);
  int kept = 0;
  for (int i = 0; i < kRows; ++i) {
    const std::string key = fmt::format("key_{:04}", i);
    // Rows on the damaged page may be gone, but a row that is there must have its own value; a
    // wrong number would be worse than a missing one.
    if (!store->hasKey(key)) continue;
    ++kept;
    EXPECT_EQ(store->getInt(key), i) << key;
  }
  // The first and the last row lie on either side of the damage, so reading must go on behind it
  // and not stop at the first error.
  EXPECT_TRUE(store->hasKey("key_0000"));
  EXPECT_TRUE(store->hasKey("key_1999"));
  // At least one row was lost, which proves that the damage hit data and the test did not pass on
  // a whole file.
  EXPECT_LT(kept, kRows);
  ASSERT_EQ(store->notices().size(), 1u);
  // The count told to the player is the count found here, not an estimate.
  EXPECT_THAT(store->notices()[0].text, HasSubstr(fmt::format("{} saved values", kept)));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(fmt::format("with the {} values", kept)));
}

TEST_F(SqliteStoreTest, MovingAsideTakesTheFirstFreeName) {
  fs::create_directories(fs::path(path_).parent_path());
  // The first name is taken, as after an earlier repair.
  writeBytes(path_ + ".corrupt-1", "an earlier bad file");
  writeBytes(path_, "garbage, second time");

  ASSERT_NE(open(), nullptr);

  // The older file must not be overwritten, since it may be the player's only copy of an earlier
  // save.
  EXPECT_EQ(readBytes(path_ + ".corrupt-1"), "an earlier bad file");
  EXPECT_EQ(readBytes(path_ + ".corrupt-2"), "garbage, second time");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(".corrupt-2"));
}

TEST_F(SqliteStoreTest, AFolderInPlaceOfTheFileIsMovedAside) {
  // Creates a folder at the very path of the save file.
  fs::create_directories(path_);
  writeBytes(path_ + "/keep.txt", "kept");

  auto store = open();

  ASSERT_NE(store, nullptr);
  // The folder is moved with its contents, not deleted to make room.
  EXPECT_EQ(readBytes(path_ + ".corrupt-1/keep.txt"), "kept");
  EXPECT_EQ(log_.size(), 1u);
  store->setInt("coins", 1);
  EXPECT_EQ(store->getInt("coins"), 1);
}

// Decided behaviour: where no file can be created the store is nullptr, after one log line.
TEST_F(SqliteStoreTest, UnwritableLocationGivesNullAndALogLine) {
  // A plain file where a folder is needed stops creation for root as well, so the test does not
  // depend on who runs it.
  writeBytes(folder_.file("plain_file"), "not a folder");
  // Changes the path that `open()` uses, so it must come before the call.
  path_ = folder_.file("plain_file/sub/save.db");

  EXPECT_EQ(open(), nullptr);

  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(path_));
}

struct EditCase {
  const char* name;
  const char* sql;  // run on a file whose "coins" row holds the int 10
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class SqliteEditedValueTest : public SqliteStoreTest, public testing::WithParamInterface<EditCase> {};

const EditCase kEdits[] = {
    {"TextInAnIntRow", "UPDATE kv SET value = 'lots' WHERE key = 'coins'"},
    {"RealInAnIntRow", "UPDATE kv SET value = 2.5 WHERE key = 'coins'"},
    {"BlobInAFloatRow", "UPDATE kv SET kind = 'float', value = x'00ff' WHERE key = 'coins'"},
    {"IntBeyond32Bits", "UPDATE kv SET value = 4294967296 WHERE key = 'coins'"},
    {"InfiniteFloat", "UPDATE kv SET kind = 'float', value = 9e999 WHERE key = 'coins'"},
};

INSTANTIATE_TEST_SUITE_P(Edits, SqliteEditedValueTest, testing::ValuesIn(kEdits),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(SqliteEditedValueTest, ReadsAsAbsentWithOneLogLineAndIsLeftInTheFile) {
  // Gives the row a proper value first; the temporary store is closed before the SQL below edits
  // the file.
  open()->setInt("coins", 10);
  runSql(path_, GetParam().sql);

  auto store = open();
  ASSERT_NE(store, nullptr);
  // Reading -1 shows that the edited value is not bent to fit. 4294967296 is 2^32 and would turn
  // into 0 if it were cut to 32 bits.
  EXPECT_EQ(store->getInt("coins", -1), -1);
  EXPECT_EQ(store->getFloat("coins", -1), -1.0f);
  EXPECT_FALSE(store->hasKey("coins"));
  // Three reads meet the bad row and share one line.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("\"coins\""));
  EXPECT_THAT(log_[0], HasSubstr(path_));
  // The row is still in the file: reading it as absent does not delete it.
  EXPECT_EQ(queryRows(path_, "SELECT count(*) FROM kv WHERE key = 'coins'"), std::vector<std::string>{"1"});
}

// Save files written before the store had a front must read the same, and new writes keep their format.
TEST_F(SqliteStoreTest, TheFileFormatIsUnchanged) {
  fs::create_directories(fs::path(path_).parent_path());
  // Builds the file with plain SQL and no store code, so a change of table layout or version in
  // the store would show here.
  runSql(path_,
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL CHECK (kind IN ('int', 'float')),"
         " value NOT NULL) WITHOUT ROWID; PRAGMA user_version = 1;"
         "INSERT INTO kv VALUES ('COINS', 'int', 1500), ('SOUND_VOLUME', 'float', 0.25),"
         " ('PCLevel2TimeCompleted', 'float', 41.5), ('NextPCLevel', 'int', 3);");
  {
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("COINS"), 1500);
    EXPECT_EQ(store->getFloat("SOUND_VOLUME"), 0.25f);
    EXPECT_EQ(store->getFloat("PCLevel2TimeCompleted"), 41.5f);
    EXPECT_EQ(store->getInt("NextPCLevel"), 3);
    // Replaces one old row and adds a new one, so the query below sees the format of both kinds of
    // write.
    store->setInt("COINS", 1400);
    store->setFloat("MUSIC_VOLUME", 0.1f);
  }
  // `typeof` shows how SQLite holds the value, so an int stored as text would be noticed. 0.1f
  // widened to a double prints as 0.100000001490116.
  EXPECT_THAT(queryRows(path_, "SELECT key || ' ' || kind || ' ' || typeof(value) || ' ' || value FROM kv"
                               " WHERE key IN ('COINS', 'MUSIC_VOLUME') ORDER BY key"),
              testing::ElementsAre("COINS int integer 1400", "MUSIC_VOLUME float real 0.100000001490116"));
  // An old file must be accepted silently; a repair would have left a line.
  EXPECT_THAT(log_, testing::IsEmpty());
}

// --- Faults around the file: a full disk, a read-only file, another process -----------------------

/// In a child process: writes once, then limits file sizes to the files' present size, as a full
/// disk would, and writes again. Exits 0 when that write failed and reads stay right.
[[noreturn]] void writeOnAFullDisk(const std::function<std::unique_ptr<KeyValueStore>()>& open, const std::string& path) {
  auto store = open();
  store->setInt("COINS", 100);
  // Puts 100 in the file before the limit is set, as the value that must survive.
  store->flush();
  std::error_code ignored;
  // The limit applies to each file by itself. Writes may go to the database or to its "-wal" file,
  // so the larger of the two sizes is taken.
  const auto size = std::max(fs::file_size(path, ignored), fs::file_size(path + "-wal", ignored));
  // Going past the limit raises this signal, which ends the process by default. Ignored, it lets
  // the write return an error, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are both lowered, and an ordinary process cannot raise the hard one again.
  // This is why it is done in a child.
  const rlimit limit{static_cast<rlim_t>(size), static_cast<rlim_t>(size)};
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool accepted = store->setInt("COINS", 150);
  const bool failed = !store->flush();
  // `saving()` changes only when the failure is delivered, so this has to come before the check in
  // the next line.
  store->deliverReports();
  std::_Exit(accepted && failed && store->getInt("COINS") == 150 && !store->saving() ? 0 : 1);
}

// A full disk used to pass unnoticed; now the write fails, play reads on, and the file stays whole.
TEST_F(SqliteStoreTest, AFullDiskFailsTheWriteAndLeavesTheFileWhole) {
  EXPECT_EXIT(writeOnAFullDisk([this] { return open(); }, path_), testing::ExitedWithCode(0), "");
  // The parent has no limit, so it reads the file as the failed write left it: the old 100,
  // nothing moved aside and saving possible.
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("COINS"), 100);
  EXPECT_TRUE(store->saving());
  EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
  EXPECT_THAT(log_, testing::IsEmpty());
}

/// Makes this thread's file access obey permission bits even as root, until it ends.
class PermissionsApply {
 public:
  // Does nothing for ordinary users, who are bound by permission bits anyway. For root it takes
  // three capabilities out of the effective set and leaves the permitted set alone, so the
  // destructor can put them back.
  PermissionsApply() {
    if (geteuid() != 0) return;
    syscall(SYS_capget, &header_, saved_);
    // A copy, so `saved_` stays as it was for the destructor. This version of the call uses two
    // elements of 32 bits each, and the three capabilities all lie in the first.
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header_, reduced);
  }
  ~PermissionsApply() {
    if (geteuid() == 0) syscall(SYS_capset, &header_, saved_);
  }
  // Not copyable, since a copy would restore the capabilities while the first object still needs
  // them reduced.
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  // The 0 in place of a process id means the calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

// A read-only save used to be called corrupt and moved aside.
TEST_F(SqliteStoreTest, AReadOnlySaveIsReadPlayedFromMemoryAndLeftAsItIs) {
  open()->setInt("COINS", 300);
  // Done after the temporary store has closed the file; the write bits are gone for everybody.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = readBytes(path_);
  {
    // Declared before the store, so it is destroyed after it: the store also closes the file under
    // the reduced rights.
    PermissionsApply permissions;
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("COINS"), 300);
    EXPECT_FALSE(store->saving());
    ASSERT_EQ(store->notices().size(), 1u);
    EXPECT_EQ(store->notices()[0].kind, StoreNotice::Kind::NotSaving);
    EXPECT_THAT(store->notices()[0].text, HasSubstr("read-only"));
    // Returns false at once, without a flush: the store has known since opening that it cannot
    // write.
    EXPECT_FALSE(store->setInt("COINS", 400));
    EXPECT_EQ(store->getInt("COINS"), 400);
  }
  EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
  // Not a byte has changed, although a value was set during play.
  EXPECT_EQ(readBytes(path_), before);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("read-only"));
}

// A file another process holds locked for longer than one statement waits used to be moved aside.
TEST_F(SqliteStoreTest, AFileLockedByAnotherProcessIsWaitedForNotMoved) {
  open()->setInt("COINS", 300);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
  // Holds the file with an exclusive lock and an update that is not committed, so another
  // connection can neither read nor write it.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET value = 301",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::unique_ptr<KeyValueStore> store;
  // Opening has to wait for the lock, and the lock is released by this thread, so the store is
  // opened on another one.
  std::thread opener([&] { store = open(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode the lock outlasts the commit; it goes when the connection is closed.
  sqlite3_close(holder);
  // Must come before `store` is read, as the other thread assigns it.
  opener.join();

  ASSERT_NE(store, nullptr);
  // 301 is the holder's value, so the store read the file after the commit and not before.
  EXPECT_EQ(store->getInt("COINS"), 301);
  EXPECT_TRUE(store->setInt("COINS", 302));
  EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
  EXPECT_THAT(log_, testing::IsEmpty());
}

// Two stores creating one new file at once: the second used to find the table made under it
// ("table kv already exists") or the file locked, and move the first one's file aside.
TEST_F(SqliteStoreTest, TwoStoresOpeningOneNewFileAtOnceBothKeepTheirWrites) {
  // Whether two openings collide depends on timing, so one trial would prove little.
  constexpr int kTrials = 30;
  constexpr int kWrites = 10;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    // A new name each time, because the race is about creating the file.
    const std::string path = folder_.file("race-" + std::to_string(trial) + ".db");
    std::vector<std::string> lines[2];
    // One slot for each thread, so no lock is needed; they are read after both threads have been
    // joined.
    int acknowledged[2] = {0, 0};
    auto play = [&](int who) {
      auto store = makeSqliteStore(path, [&lines, who](const std::string& line) { lines[who].push_back(line); });
      // A store that could not be opened is null and leaves the count at 0. Each accepted write
      // adds 1. The keys carry the player's number, so the two never write the same one.
      for (int i = 0; store && i < kWrites; ++i) acknowledged[who] += store->setInt(fmt::format("p{}_{}", who, i), i);
    };
    std::thread first(play, 0), second(play, 1);
    first.join();
    second.join();

    EXPECT_THAT(lines[0], testing::IsEmpty());
    EXPECT_THAT(lines[1], testing::IsEmpty());
    EXPECT_EQ(acknowledged[0] + acknowledged[1], 2 * kWrites);
    // The stores were destroyed at the end of `play`, which commits their queues, so all 20 rows
    // must be in the file by now.
    EXPECT_EQ(queryRows(path, "SELECT count(*) FROM kv"), std::vector<std::string>{std::to_string(2 * kWrites)});
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
  }
}

// Two game processes on one data folder both play, and the save stays where it is.
TEST_F(SqliteStoreTest, TwoGamesOnOneDataFolderBothKeepPlaying) {
  constexpr int kTrials = 4;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    // The folder does not exist yet, so both games also compete to create it.
    const std::string folder = folder_.file("games-" + std::to_string(trial));
    const std::string args = "--headless --seconds 1 --data-dir " + folder;
    test::RunResult runs[2];
    // `runGame` returns the finished run with its status and output, so each game gets a thread to
    // let the two overlap.
    std::thread first([&] { runs[0] = test::runGame(args); });
    std::thread second([&] { runs[1] = test::runGame(args); });
    first.join();
    second.join();

    for (const test::RunResult& run : runs) {
      EXPECT_EQ(run.status, 0) << run.output;
      // Lines about trouble with the save begin with "store:", so there must be none in either
      // output.
      EXPECT_THAT(run.output, testing::Not(HasSubstr("store:"))) << run.output;
    }
    // Both games unlock the same first level; one row with the value 1 must remain.
    EXPECT_THAT(queryRows(folder + "/progress.db", "SELECT key || '=' || value FROM kv WHERE key = 'PCLevel0Unlocked'"),
                testing::ElementsAre("PCLevel0Unlocked=1"));
    EXPECT_FALSE(fs::exists(folder + "/progress.db.corrupt-1"));
  }
}

}  // namespace
}  // namespace fb
