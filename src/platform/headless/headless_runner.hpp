#pragma once
// Runs the game without a window on the virtual clock: tests, bots and benchmarks.
#include <optional>
#include <string>

#include "platform/headless/startup.hpp"

namespace fb {

/// The shared start-up options (content, scene, script, data dir, seed) and the headless loop's own.
struct HeadlessOptions : StartupOptions {
  std::string tracePath;  // empty: no trace; "-" for standard output
  std::optional<double> seconds;
  int fps = 60;
  Vec2 screenSize{1280, 720};  // pixels the UI lays out in
};

/// Returns the process exit status: 0 when the run went through, 1 when content, the script or
/// the store failed (with a message on standard error).
int runHeadless(const HeadlessOptions& options);

}  // namespace fb
