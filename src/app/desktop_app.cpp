#include "app/desktop_app.hpp"

#include <iostream>

namespace app {

int runDesktop(const CommandLine& options) {
  // The window build lands with the desktop backend; until then the game plays headless.
  std::cerr << "fixbench: no window backend yet; running headless\n";
  fb::HeadlessOptions run = options.run;
  if (!run.seconds) run.seconds = 5;
  return fb::runHeadless(run);
}

}  // namespace app
