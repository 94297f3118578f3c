// One durable write of the SQLite store (a committed setInt) against the floor for any durable
// write: write() + fsync() of a small file in the same folder, so on the same disk. And what the
// store costs a frame that writes: `StoreWrite` plays frames of five writes and a read, and its
// counter `frame_blocked_us` is the longest any frame spent in the store, with the writes made on
// the caller (as before the writer thread) or on the writer thread, and with a disk whose every
// commit stalls for 50 ms.
// The folder is a fresh one under FIXBENCH_BENCH_DIR if set, else under the system temp folder;
// run with the folder on the disk that matters (the temp folder may be memory-backed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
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
  // The write is durable once flush() is back: the writer thread has committed it.
  for (auto _ : state) {
    store->setInt("level_3_best", ++value);
    store->flush();
  }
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

/// A disk whose syncs stall: every commit (and every single write) first sleeps.
class StallingBackend final : public fb::StoreBackend {
 public:
  StallingBackend(std::unique_ptr<fb::StoreBackend> inner, std::chrono::milliseconds stall)
      : inner_(std::move(inner)), stall_(stall) {}
  fb::StoredRead read(std::string_view key) const override { return inner_->read(key); }
  std::optional<std::vector<std::pair<std::string, fb::StoredRead>>> readAll() const override {
    return inner_->readAll();
  }
  std::string write(std::string_view key, const fb::StoredValue& value) override {
    std::this_thread::sleep_for(stall_);
    return inner_->write(key, value);
  }
  std::string remove(std::string_view key) override {
    std::this_thread::sleep_for(stall_);
    return inner_->remove(key);
  }
  std::vector<std::string> commit(const std::vector<fb::StoreChange>& changes) override {
    std::this_thread::sleep_for(stall_);
    return inner_->commit(changes);
  }
  std::string location() const override { return inner_->location(); }

 private:
  std::unique_ptr<fb::StoreBackend> inner_;
  std::chrono::milliseconds stall_;
};

constexpr const char* kFrameKeys[] = {"COINS", "PCLevel3Stars", "PCLevel3TimeCompleted", "NextPCLevel", "PCLevel4Unlocked"};

/// Arguments: writes on the writer thread (1) or on the caller (0); the stall of each commit in
/// ms; the frames to play.
void StoreWrite(benchmark::State& state) {
  const auto writes = state.range(0) ? fb::StoreWrites::OnAWriterThread : fb::StoreWrites::OnTheCaller;
  const std::chrono::milliseconds stall{state.range(1)};
  const int frames = static_cast<int>(state.range(2));
  std::vector<std::string> log;
  const fb::StoreLog keepLog = [&](const std::string& line) { log.push_back(line); };
  double longest = 0, total = 0;
  long played = 0;
  for (auto _ : state) {
    BenchFolder folder;
    std::unique_ptr<fb::StoreBackend> backend = fb::makeSqliteBackend(folder.file("save.db"), keepLog);
    if (!backend) {
      state.SkipWithError("no store could be created");
      return;
    }
    if (stall.count() > 0) backend = std::make_unique<StallingBackend>(std::move(backend), stall);
    fb::KeyValueStore store(std::move(backend), keepLog, writes);
    int sum = 0;
    for (int frame = 0; frame < frames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      store.deliverReports();
      for (const char* key : kFrameKeys) store.setInt(key, frame);
      sum += store.getInt("COINS");
      const double spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, spent);
      total += spent;
      ++played;
    }
    benchmark::DoNotOptimize(sum);
    if (!store.flush()) state.SkipWithError("a write was not kept");
  }
  if (!log.empty()) state.SkipWithError(log.front().c_str());
  state.counters["frame_blocked_us"] = longest;
  state.counters["frame_mean_us"] = played ? total / double(played) : 0;
}
BENCHMARK(StoreWrite)
    ->ArgNames({"thread", "stall_ms", "frames"})
    ->Args({0, 0, 300})
    ->Args({1, 0, 300})
    ->Args({0, 50, 4})
    ->Args({1, 50, 300})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
