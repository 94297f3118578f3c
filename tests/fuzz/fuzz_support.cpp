/*
 * Gives the fuzz targets a folder to put inputs in, an engine wired to in-memory, silent and
 * recording back ends, and checks that end the process. A target writes its input with writeFile
 * or hands it straight to a parser, runs the code, then passes the outcome to the checks. They all
 * end in check, which prints the broken property and aborts, so a fuzzer sees a crash and keeps
 * the input.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"

namespace fb::fuzz {

namespace {
namespace fs = std::filesystem;

class DiscardLog final : public LogSink {
 public:
  void write(const std::string&) override {}
};

/// Made on first use, removed with everything in it when the process ends.
struct ScratchFolder {
  // The process id keeps fuzzers running side by side out of each other's folders.
  ScratchFolder() : path((fs::temp_directory_path() / ("fixbench-fuzz-" + std::to_string(getpid()))).string()) {
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};
}  // namespace

const std::string& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushed first, since a full disk may only show once the buffer is written out.
  check(bool(out.flush()), "cannot write " + path);
}

std::unique_ptr<Engine> headlessEngine(const std::string& contentDir, std::ostream* trace) {
  EngineBackends backends;
  backends.store = makeMemoryStore();
  backends.audio = std::make_unique<SilentAudioDevice>();
  backends.haptics = std::make_unique<RecordingHaptics>();
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  backends.links = std::make_unique<RecordingLinkOpener>();
  backends.log = std::make_unique<DiscardLog>();
  EngineConfig config;
  config.contentDir = contentDir;
  config.trace = trace;
  return std::make_unique<Engine>(std::move(config), std::move(backends));
}

void check(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

void checkNames(const std::string& message, const std::string& where) {
  // A message shorter than the prefix compares unequal, so it fails as well.
  check(message.compare(0, where.size(), where) == 0, "the message does not start with '" + where + "': " + message);
}

void checkTraceLines(const std::string& trace) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a bad line gives a discarded value, which is no object; an empty line
    // fails the same way.
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    check(parsed.is_object(), "a trace line is no JSON object: " + line);
  }
}

}  // namespace fb::fuzz
