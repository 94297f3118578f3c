// FixBench: one binary for the window and the headless runner.
#include <iostream>

#include "app/checker.hpp"
#include "app/command_line.hpp"
#include "app/desktop_app.hpp"
#include "app/monkey.hpp"
#include "app/start_level.hpp"
#include "platform/headless/headless_runner.hpp"

// Returns 2 for a command line that does not parse, otherwise the status of the mode that ran.
int main(int argc, char** argv) {
  std::string error;
  std::optional<app::CommandLine> cl = app::parseCommandLine(argc, argv, error);
  if (!cl) {
    std::cerr << "fixbench: " << error << "\n" << app::usage();
    return 2;
  }
  if (cl->help) {
    std::cout << app::usage();
    return 0;
  }
  // The order settles combined flags: --check wins over --bot, and either one over normal play.
  if (cl->check) return app::runCheck(cl->run, cl->checkWithBot);
  if (!cl->bot.level.empty()) return app::runBots(cl->bot, cl->run);
  if (!cl->level.empty()) app::startInLevel(cl->level, cl->run);
  // With --invariants but no seed, the observer plays no steps and only checks each frame.
  if (cl->monkey.seed || cl->invariants) cl->run.observer = app::monkeyObserver(cl->monkey);
  if (cl->headless) return fb::runHeadless(cl->run);
  return app::runDesktop(*cl);
}
