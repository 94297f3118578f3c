// Measures two game processes opening one new save file at once: in how many trials the save was
// moved aside, and how many acknowledged writes (set returned true) the final file lacks.
//
//   fixbench_store_race [trials=100] [writes=200]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "platform/store.hpp"

namespace {

namespace fs = std::filesystem;

/// One process: waits for the start signal, opens the store, writes its keys; returns how many were acknowledged.
int play(const std::string& path, int who, int writes, int startSignal) {
  char go;
  (void)!read(startSignal, &go, 1);  // returns at end of file, when the parent lets both go
  auto store = fb::makeSqliteStore(path, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  int acknowledged = 0;
  for (int i = 0; store && i < writes; ++i) acknowledged += store->setInt(fmt::format("p{}_{}", who, i), i);
  return acknowledged;
}

struct Trial {
  bool movedAside = false;
  int acknowledged = 0;
  int lost = 0;
};

Trial runTrial(const fs::path& folder, int writes) {
  const std::string path = (folder / "progress.db").string();
  int start[2];
  if (pipe(start) != 0) std::exit(2);
  pid_t children[2];
  for (int who = 0; who < 2; ++who) {
    children[who] = fork();
    if (children[who] == 0) {
      close(start[1]);
      const int acknowledged = play(path, who, writes, start[0]);
      std::ofstream((folder / fmt::format("ack-{}", who)).string()) << acknowledged;
      std::_Exit(0);
    }
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) waitpid(child, nullptr, 0);

  Trial trial;
  trial.movedAside = fs::exists(path + ".corrupt-1");
  auto store = fb::makeSqliteStore(path, {});
  for (int who = 0; who < 2; ++who) {
    int acknowledged = 0;
    std::ifstream((folder / fmt::format("ack-{}", who)).string()) >> acknowledged;
    trial.acknowledged += acknowledged;
    // Writes are acknowledged in order, so the first `acknowledged` keys are the ones promised.
    for (int i = 0; i < acknowledged; ++i) {
      if (!store || store->getInt(fmt::format("p{}_{}", who, i), -1) != i) ++trial.lost;
    }
  }
  return trial;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 100;
  const int writes = argc > 2 ? std::atoi(argv[2]) : 200;
  const fs::path root = fs::temp_directory_path() / fmt::format("fixbench-store-race-{}", getpid());
  int moved = 0, acknowledged = 0, lost = 0, worst = 0, worstOf = 0;
  for (int t = 0; t < trials; ++t) {
    const fs::path folder = root / std::to_string(t);
    fs::create_directories(folder);
    Trial trial = runTrial(folder, writes);
    moved += trial.movedAside;
    acknowledged += trial.acknowledged;
    lost += trial.lost;
    if (trial.lost > worst) worst = trial.lost, worstOf = trial.acknowledged;
  }
  fs::remove_all(root);
  std::printf("trials %d, writes per process %d: moved aside in %d; acknowledged %d, lost %d; worst trial lost %d of %d\n",
              trials, writes, moved, acknowledged, lost, worst, worstOf);
  return lost == 0 && moved == 0 ? 0 : 1;
}
