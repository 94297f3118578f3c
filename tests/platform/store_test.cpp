#include "platform/store.hpp"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace fb {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// A folder of its own under the test temp dir, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("fixbench-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = fs::path(testing::TempDir()) / name;
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Runs SQL on a database file directly, as another program would.
void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << message;
}

// --- Behaviour every store shares -------------------------------------------------------------

struct StoreBackend {
  const char* name;
  std::unique_ptr<KeyValueStore> (*make)(const TempFolder& folder);
};

void PrintTo(const StoreBackend& backend, std::ostream* out) { *out << backend.name; }

class AnyStoreTest : public testing::TestWithParam<StoreBackend> {
 protected:
  TempFolder folder_;
  std::unique_ptr<KeyValueStore> store_ = GetParam().make(folder_);
};

const StoreBackend kBackends[] = {
    {"Memory", [](const TempFolder&) { return makeMemoryStore(); }},
    {"Sqlite", [](const TempFolder& folder) { return makeSqliteStore(folder.file("save.db"), {}); }},
};

INSTANTIATE_TEST_SUITE_P(Backends, AnyStoreTest, testing::ValuesIn(kBackends),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(AnyStoreTest, MissingKeyReadsTheFallback) {
  ASSERT_NE(store_, nullptr);
  EXPECT_FALSE(store_->hasKey("level1_best"));
  EXPECT_EQ(store_->getInt("level1_best"), 0);
  EXPECT_EQ(store_->getInt("level1_best", 7), 7);
  EXPECT_EQ(store_->getFloat("volume"), 0.0f);
  EXPECT_EQ(store_->getFloat("volume", 0.8f), 0.8f);
}

TEST_P(AnyStoreTest, EachKeyKeepsItsOwnValue) {
  ASSERT_NE(store_, nullptr);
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
  const std::vector<std::pair<std::string, float>> floats = {
      {"volume", 0.1f}, {"sensitivity", -3.75f}, {"huge", 1e30f},
      {"tiny", FLT_TRUE_MIN}, {"endless", std::numeric_limits<float>::infinity()},
  };
  for (const auto& [key, value] : ints) store_->setInt(key, value);
  for (const auto& [key, value] : floats) store_->setFloat(key, value);

  for (const auto& [key, value] : ints) {
    EXPECT_TRUE(store_->hasKey(key)) << key;
    EXPECT_EQ(store_->getInt(key, 99), value) << key;
  }
  for (const auto& [key, value] : floats) EXPECT_EQ(store_->getFloat(key, 99), value) << key;
}

TEST_P(AnyStoreTest, WritingAgainReplacesValueAndKind) {
  ASSERT_NE(store_, nullptr);
  store_->setInt("best", 5);
  store_->setInt("best", 6);
  EXPECT_EQ(store_->getInt("best"), 6);

  store_->setFloat("best", 2.5f);
  EXPECT_EQ(store_->getFloat("best"), 2.5f);
  store_->setInt("best", 4);
  EXPECT_EQ(store_->getFloat("best"), 4.0f);
}

TEST_P(AnyStoreTest, ReadingTheOtherKindConverts) {
  ASSERT_NE(store_, nullptr);
  struct Case {
    float stored;
    int asInt;
  };
  const Case cases[] = {{2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}};
  for (const Case& c : cases) {
    store_->setFloat("value", c.stored);
    EXPECT_EQ(store_->getInt("value", 99), c.asInt) << c.stored;
  }
  store_->setInt("count", -42);
  EXPECT_EQ(store_->getFloat("count"), -42.0f);
}

TEST_P(AnyStoreTest, DeleteRemovesOnlyThatKey) {
  ASSERT_NE(store_, nullptr);
  store_->setInt("a", 1);
  store_->setFloat("b", 2);
  store_->deleteKey("a");
  store_->deleteKey("never_written");

  EXPECT_FALSE(store_->hasKey("a"));
  EXPECT_EQ(store_->getInt("a", 9), 9);
  EXPECT_EQ(store_->getFloat("b"), 2.0f);
}

// --- The SQLite file ---------------------------------------------------------------------------

class SqliteStoreTest : public testing::Test {
 protected:
  std::unique_ptr<KeyValueStore> open() {
    return makeSqliteStore(path_, [this](const std::string& line) { log_.push_back(line); });
  }

  TempFolder folder_;
  std::string path_ = folder_.file("data/save.db");
  std::vector<std::string> log_;
};

TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
  {
    auto store = open();
    ASSERT_NE(store, nullptr);
    store->setInt("coins", 300);
    store->setFloat("volume", 0.25f);
    store->setInt("gone", 1);
    store->deleteKey("gone");
  }
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 300);
  EXPECT_EQ(store->getFloat("volume"), 0.25f);
  EXPECT_FALSE(store->hasKey("gone"));
  EXPECT_THAT(log_, testing::IsEmpty());
}

TEST_F(SqliteStoreTest, AWriteIsOnDiskWhenTheCallReturns) {
  // The child ends without closing the store or running any destructor.
  EXPECT_EXIT(
      {
        auto store = open();
        store->setInt("coins", 77);
        std::_Exit(store->getInt("coins") == 77 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins"), 77);
}

struct BadFile {
  const char* name;
  void (*write)(const std::string& path);
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class SqliteBadFileTest : public SqliteStoreTest, public testing::WithParamInterface<BadFile> {};

void writeStoreWithDamagedPages(const std::string& path) {
  {
    auto store = makeSqliteStore(path, {});
    for (int i = 0; i < 2000; ++i) store->setInt("key_" + std::to_string(i), i);
  }
  std::string bytes = readBytes(path);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
  writeBytes(path, bytes);
}

const BadFile kBadFiles[] = {
    {"GarbageBytes", [](const std::string& path) { writeBytes(path, "this is not a database\n\x01\x02\xff" + std::string(5000, 'x')); }},
    {"GarbageAfterTheHeader", [](const std::string& path) { writeBytes(path, std::string("SQLite format 3\0", 16) + std::string(8000, '\x7f')); }},
    {"ForeignSchema", [](const std::string& path) {
       runSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('volume', 5);");
     }},
    {"SameTableNameOtherColumns", [](const std::string& path) {
       runSql(path, "CREATE TABLE kv (key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES ('volume', 5);"
                    "PRAGMA user_version = 1;");
     }},
    {"StoreTableBesideOthers", [](const std::string& path) {
       {
         auto store = makeSqliteStore(path, {});
         store->setInt("volume", 5);
       }
       runSql(path, "CREATE TABLE scores (name TEXT);");
     }},
    {"DamagedPages", writeStoreWithDamagedPages},
};

INSTANTIATE_TEST_SUITE_P(Files, SqliteBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_P(SqliteBadFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
  fs::create_directories(fs::path(path_).parent_path());
  GetParam().write(path_);
  const std::string original = readBytes(path_);

  auto store = open();

  ASSERT_NE(store, nullptr);
  const std::string aside = path_ + ".corrupt-1";
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(path_ + " "));
  EXPECT_THAT(log_[0], HasSubstr(aside));
  EXPECT_EQ(readBytes(aside), original);
  EXPECT_FALSE(store->hasKey("volume"));
  EXPECT_FALSE(store->hasKey("key_1"));

  store->setInt("coins", 5);
  store.reset();
  auto reopened = open();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->getInt("coins"), 5);
  EXPECT_EQ(log_.size(), 1u) << "the fresh file is accepted";
}

TEST_F(SqliteStoreTest, MovingAsideTakesTheFirstFreeName) {
  fs::create_directories(fs::path(path_).parent_path());
  writeBytes(path_ + ".corrupt-1", "an earlier bad file");
  writeBytes(path_, "garbage, second time");

  ASSERT_NE(open(), nullptr);

  EXPECT_EQ(readBytes(path_ + ".corrupt-1"), "an earlier bad file");
  EXPECT_EQ(readBytes(path_ + ".corrupt-2"), "garbage, second time");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(".corrupt-2"));
}

TEST_F(SqliteStoreTest, AFolderInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(path_);
  writeBytes(path_ + "/keep.txt", "kept");

  auto store = open();

  ASSERT_NE(store, nullptr);
  EXPECT_EQ(readBytes(path_ + ".corrupt-1/keep.txt"), "kept");
  EXPECT_EQ(log_.size(), 1u);
  store->setInt("coins", 1);
  EXPECT_EQ(store->getInt("coins"), 1);
}

// Decided behaviour: where no file can be created the store is nullptr, after one log line.
TEST_F(SqliteStoreTest, UnwritableLocationGivesNullAndALogLine) {
  writeBytes(folder_.file("plain_file"), "not a folder");
  path_ = folder_.file("plain_file/sub/save.db");

  EXPECT_EQ(open(), nullptr);

  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(path_));
}

TEST_F(SqliteStoreTest, NaNIsRefusedAndTheEarlierValueKept) {
  auto store = open();
  store->setFloat("volume", 0.5f);
  store->setFloat("volume", std::nanf(""));

  EXPECT_EQ(store->getFloat("volume"), 0.5f);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("\"volume\""));
}

TEST_F(SqliteStoreTest, AValueEditedToTheWrongTypeReadsTheDefaultWithALogLine) {
  open()->setInt("coins", 10);
  runSql(path_, "UPDATE kv SET value = 'lots' WHERE key = 'coins'");

  auto store = open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("coins", -1), -1);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("\"coins\""));
}

}  // namespace
}  // namespace fb
