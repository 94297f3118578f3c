#include "platform/desktop/xdg_links.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace fb {

XdgLinkOpener::~XdgLinkOpener() { reapFinished(); }

void XdgLinkOpener::open(const std::string& url) {
  reapFinished();
  if (!AppServices::isAllowedLink(url)) {
    log_("LINK: refused '" + url + "'");
    return;
  }
  // argv, not a command line: the link reaches xdg-open as one argument whatever it holds.
  std::string program = "xdg-open";
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    log_("LINK: cannot start xdg-open for '" + url + "': " + std::strerror(error));
    return;
  }
  running_.push_back(pid);
  log_("LINK: opening " + url);
}

// Only our own handlers: waiting on any child would take exit statuses other code waits for.
void XdgLinkOpener::reapFinished() {
  std::erase_if(running_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace fb
