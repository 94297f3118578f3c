#pragma once
// Misuse of the engine by code, as opposed to bad content (which is logged and survived): the
// message says how to fix the calling code, and the program stops, in every build type.
#include <string>

namespace fb {

[[noreturn]] void engineMisuse(const std::string& message);

/// Stops with `message` unless `condition` holds.
inline void requireUse(bool condition, const char* message) {
  if (!condition) [[unlikely]]
    engineMisuse(message);
}

}  // namespace fb
