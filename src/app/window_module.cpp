// runDesktop of the fixbench binary: the window front end and everything it links (SDL2, GL and,
// through them, the X11, Wayland and audio libraries) live in fixbench_window.so beside the
// binary, loaded only when a window is asked for, so a headless run maps none of them.
#include <dlfcn.h>

#include <filesystem>

#include "app/desktop_app.hpp"
#include "app/window_entry.hpp"
#include "platform/headless/startup.hpp"

namespace app {

namespace {
std::string modulePath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()) / "fixbench_window.so";
}
}  // namespace

int runDesktop(const CommandLine& options) {
  const std::string path = modulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
    return fb::reportFailure("cannot load the window front end (" + std::string(dlerror()) +
                             ")\n(run with --headless to play without a window)");
  auto* entry = reinterpret_cast<WindowEntry*>(dlsym(module, kWindowEntryName));
  if (!entry) return fb::reportFailure(path + ": no " + kWindowEntryName + " in it (built by another version?)");
  return entry(options);
}

}  // namespace app
