#pragma once
// Entry points of the fuzz targets. Each takes one input as libFuzzer hands it over and returns 0;
// a fault shows as a crash, a sanitizer report, an escaped exception or a broken check (abort).
// The fuzzers (tests/fuzz/fuzz_entry.cpp) and the suite's replay of their findings call the same
// functions.
#include <cstddef>
#include <cstdint>

namespace fb::fuzz {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

namespace scene {
/// The input as a scene file and as a template file of a content folder: loaded, started and
/// played a few frames, and the template built.
int fuzzOne(const std::uint8_t* data, std::size_t size);
}
namespace settings {
/// The input as content/settings.json.
int fuzzOne(const std::uint8_t* data, std::size_t size);
}
namespace script {
/// The input as an input script: parsed, then played a bounded number of frames over a small
/// fixture scene with the trace on.
int fuzzOne(const std::uint8_t* data, std::size_t size);
}
namespace cmdline {
/// The input as the game's command line, one argument a line (after the program name).
int fuzzOne(const std::uint8_t* data, std::size_t size);
}

struct FuzzTarget {
  const char* name;  // fuzz_<name>; its corpus and regressions live in tests/fuzz/*/<name>/
  FuzzEntry entry;
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"scene", scene::fuzzOne}, {"settings", settings::fuzzOne}, {"script", script::fuzzOne},
    {"cmdline", cmdline::fuzzOne}};

}  // namespace fb::fuzz
