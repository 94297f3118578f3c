// runDesktop of a build configured with -DFIXBENCH_DESKTOP=OFF: there is no window to open.
#include "app/desktop_app.hpp"
#include "platform/headless/startup.hpp"

namespace app {

int runDesktop(const CommandLine&) {
  return fb::reportFailure(
      "this build has no window (it was configured with -DFIXBENCH_DESKTOP=OFF); run with --headless, or "
      "configure with -DFIXBENCH_DESKTOP=ON for the window");
}

}  // namespace app
