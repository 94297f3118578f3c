// Runs a command several times and prints its median wall time and median peak memory:
//   fixbench_run_stats RUNS COMMAND [ARG ...]   ->   "wall_ms 123.4 peak_mib 56.7 status 0"
// The peak is the kernel's own account of the finished process (its largest resident set). What
// the command prints is thrown away.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1 || runs > 100) {
    std::fprintf(stderr, "usage: fixbench_run_stats RUNS(1..100) COMMAND [ARG ...]\n");
    return 2;
  }
  std::vector<double> wallMs, peakMib;
  int worstStatus = 0;
  for (int run = 0; run <= runs; ++run) {  // run 0 warms the file cache and is not counted
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        dup2(fileno(null), 2);
      }
      execvp(argv[2], argv + 2);
      std::perror(argv[2]);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0) {
      std::perror("fixbench_run_stats");
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (run == 0) continue;
    wallMs.push_back(ms);
    peakMib.push_back(double(usage.ru_maxrss) / 1024.0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    worstStatus = std::max(worstStatus, code);
  }
  std::printf("wall_ms %.1f peak_mib %.1f status %d\n", median(wallMs), median(peakMib), worstStatus);
  return 0;
}
