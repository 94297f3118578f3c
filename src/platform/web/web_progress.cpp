#include "platform/web/web_progress.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace fb {

// Module.fixbenchSyncProgress (src/app/web/pre.js) queues one IDBFS write-back.
void ProgressSync::now() {
  written_ = signature();
  EM_ASM({ Module.fixbenchSyncProgress(); });
}

void ProgressSync::afterFrame() {
  if (signature() != written_) now();
}

// Each file's name and a hash of its bytes. Sizes and times would not do: a commit rewrites a
// page of a file of the same size, within the millisecond the memory file system's clock counts.
// The files are a few pages, read from memory.
std::string ProgressSync::signature() const {
  namespace fs = std::filesystem;
  std::string out;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : bytes) hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    out += fmt::format("{}:{:x};", it->path().filename().string(), hash);
  }
  return out;
}

}  // namespace fb
