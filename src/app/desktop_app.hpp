#pragma once
#include "app/command_line.hpp"

namespace app {

/// Opens the window and plays until it is closed. Returns the exit status. A build without the
/// desktop backend (src/app/no_window.cpp) says so and returns 1.
int runDesktop(const CommandLine& options);

}  // namespace app
