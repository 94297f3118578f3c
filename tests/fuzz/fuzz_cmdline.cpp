// The game's command line, and the --level choice it leads to. Nothing is started: the choice is
// made against one engine that has the shipped game scene loaded.
#include <vector>

#include "app/command_line.hpp"
#include "app/start_level.hpp"
#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "platform/headless/input_script.hpp"
#include "platform/scene.hpp"

namespace fb::fuzz::cmdline {

namespace {
Engine& gameEngine() {
  // Kept to the end of the process: the level catalogue's singletons live in its scene.
  static Engine* engine = [] {
    Engine* e = headlessEngine(FIXBENCH_SOURCE_DIR "/content").release();
    check(e->scenes().loadSceneNow("GamePlay").empty(), "the shipped GamePlay scene does not load");
    return e;
  }();
  return *engine;
}

std::vector<std::string> splitLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty() && args.back().empty()) args.pop_back();
  return args;
}

void checkParsed(const app::CommandLine& cl) {
  check(cl.run.fps >= 1 && cl.run.fps <= 1000, "--fps out of range");
  check(!cl.run.seconds || (*cl.run.seconds >= 0 && *cl.run.seconds <= kLongestRunSeconds), "--seconds out of range");
  check(!cl.screenshotAfter || (*cl.screenshotAfter >= 0 && *cl.screenshotAfter <= kLongestRunSeconds),
        "--after out of range");
  check(!cl.screenshotFrames || *cl.screenshotFrames >= 1, "--frames out of range");
  check(cl.windowWidth >= 160 && cl.windowHeight >= 120 && cl.windowWidth <= 16384 && cl.windowHeight <= 16384,
        "--window out of range");
}
}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = splitLines(data, size);
  // Real arguments end at their first NUL byte.
  std::vector<char*> argv{const_cast<char*>("fixbench")};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string error;
  std::optional<app::CommandLine> cl = app::parseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), error);
  if (!cl) {
    check(!error.empty(), "a refused command line without a message");
    return 0;
  }
  checkParsed(*cl);
  if (!cl->level.empty()) {
    app::startInLevel(cl->level, cl->run);
    check(!cl->run.scene.empty() && bool(cl->run.afterFirstScene), "--level chose no scene");
    const std::string refused = cl->run.afterFirstScene(gameEngine());
    if (!refused.empty()) checkNames(refused, "--level ");
  }
  return 0;
}

}  // namespace fb::fuzz::cmdline
