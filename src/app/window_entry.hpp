#pragma once
// The one function fixbench_window.so exports: the window front end, called by the binary once it
// has loaded the module (src/app/window_module.cpp).
#include "app/command_line.hpp"

namespace app {

using WindowEntry = int(const CommandLine& options);
inline constexpr const char* kWindowEntryName = "fixbench_run_window";

}  // namespace app

extern "C" app::WindowEntry fixbench_run_window;
