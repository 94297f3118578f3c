// One durable write of the SQLite store (a committed setInt) against the floor for any durable
// write: write() + fsync() of a small file in the same folder, so on the same disk.
// The folder is a fresh one under FIXBENCH_BENCH_DIR if set, else under the system temp folder;
// run with the folder on the disk that matters (the temp folder may be memory-backed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/store.hpp"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("FIXBENCH_BENCH_DIR");
    path_ = fs::path(base ? base : fs::temp_directory_path().string()) /
            ("fixbench-store-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void BM_StoreSqliteSetInt(benchmark::State& state) {
  BenchFolder folder;
  std::vector<std::string> log;
  auto store = fb::makeSqliteStore(folder.file("save.db"), [&](const std::string& line) { log.push_back(line); });
  if (!store) {
    state.SkipWithError("no store could be created");
    return;
  }
  int value = 0;
  for (auto _ : state) store->setInt("level_3_best", ++value);
  if (!log.empty()) state.SkipWithError(log.front().c_str());
}
BENCHMARK(BM_StoreSqliteSetInt)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StoreFileWriteFsync(benchmark::State& state) {
  BenchFolder folder;
  int fd = ::open(folder.file("plain.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  bool failed = false;
  char text[32];
  int value = 0;
  for (auto _ : state) {
    int length = std::snprintf(text, sizeof text, "level_3_best=%d\n", ++value);
    failed |= ::pwrite(fd, text, static_cast<size_t>(length), 0) != length || ::fsync(fd) != 0;
  }
  ::close(fd);
  if (failed) state.SkipWithError("write or fsync failed");
}
BENCHMARK(BM_StoreFileWriteFsync)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
