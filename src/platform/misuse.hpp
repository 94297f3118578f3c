#pragma once
// Misuse of the engine by code, as opposed to bad content (which is logged and survived): the
// message says how to fix the calling code, and the program stops, in every build type.
#include <functional>
#include <string>

namespace fb {

[[noreturn]] void engineMisuse(const std::string& message);

/// Stops with `message` unless `condition` holds.
inline void requireUse(bool condition, const char* message) {
  if (!condition) [[unlikely]]
    engineMisuse(message);
}

/// Runs with the message once it is printed, before the program stops: a bot that drove the run
/// there says what led to it (and may end the process itself). Null: none.
using MisuseObserver = std::function<void(const std::string& message)>;
void setMisuseObserver(MisuseObserver observer);

}  // namespace fb
