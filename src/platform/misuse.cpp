#include "platform/misuse.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fb {

namespace {
MisuseObserver& observer() {
  static MisuseObserver instance;
  return instance;
}
}  // namespace

void setMisuseObserver(MisuseObserver o) { observer() = std::move(o); }

void engineMisuse(const std::string& message) {
  std::fprintf(stderr, "ENGINE: %s\n", message.c_str());
  std::fflush(stderr);
  // Taken out first, so a misuse inside the observer stops at once.
  if (MisuseObserver o = std::exchange(observer(), nullptr)) o(message);
  std::abort();
}

}  // namespace fb
