#include "platform/headless/recording_links.hpp"

#include <cstdio>

namespace fb {

void StderrLogSink::write(const std::string& line) {
  // One call per line keeps lines whole when other threads write to stderr too.
  std::string text = line + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace fb
