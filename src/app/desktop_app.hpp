#pragma once
#include "app/command_line.hpp"

namespace app {

/// Opens the window and plays until it is closed. Returns the exit status.
int runDesktop(const CommandLine& options);

}  // namespace app
