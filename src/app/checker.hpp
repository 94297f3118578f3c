#pragma once
// `--check`: loads every scene, template and level of a content folder without playing it and
// reports each problem a designer can make, one line each:
//   FILE: OBJECT: FIELD: what is wrong and what would be right
// (a loader error keeps the loader's own wording, which names the same things).
#include <string>
#include <vector>

#include "platform/headless/headless_runner.hpp"

namespace app {

struct CheckReport {
  int scenes = 0;
  int templates = 0;
  int levels = 0;  // entries of the game scene's level catalogue
  std::vector<std::string> problems;
};

/// Checks `run`'s content folder. Each level of the game scene is started headless once to see
/// the floor the player walks on; with `withBot` the bot also plays it to its end.
CheckReport checkContent(const fb::HeadlessOptions& run, bool withBot);

/// Prints the problems (or the summary when there are none); 1 when there are any.
int runCheck(const fb::HeadlessOptions& run, bool withBot);

}  // namespace app
