#include "platform/misuse.hpp"

#include <cstdio>
#include <cstdlib>

namespace fb {

void engineMisuse(const std::string& message) {
  std::fprintf(stderr, "ENGINE: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fb
