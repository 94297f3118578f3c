#pragma once
// Links opened by the desktop's own handler (xdg-open), started directly, never through a shell.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app.hpp"

namespace fb {

class XdgLinkOpener final : public LinkOpener {
 public:
  explicit XdgLinkOpener(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  ~XdgLinkOpener() override;
  /// Only market, https and http links are handed on; the handler runs on its own.
  void open(const std::string& url) override;

 private:
  void reapFinished();
  std::function<void(const std::string&)> log_;
  std::vector<pid_t> running_;  // handlers started and not yet reaped; no other child is touched
};

}  // namespace fb
