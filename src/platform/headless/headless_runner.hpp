#pragma once
// Runs the game without a window on the virtual clock: tests, bots and benchmarks.
#include <cstdint>
#include <optional>
#include <string>

namespace fb {

struct HeadlessOptions {
  std::string contentDir;
  std::string scene;       // empty: the settings' first scene
  std::string scriptPath;  // empty: no script
  std::string tracePath;   // empty: no trace; "-" for standard output
  std::optional<double> seconds;
  int fps = 60;
  std::string dataDir;     // empty: an in-memory store
  std::uint64_t seed = 1;
};

/// Returns the process exit status: 0 when the run went through, 1 when content, the script or
/// the store failed (with a message on standard error).
int runHeadless(const HeadlessOptions& options);

}  // namespace fb
