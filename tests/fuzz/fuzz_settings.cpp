// The settings file reader.
#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "platform/data.hpp"
#include "platform/settings.hpp"

namespace fb::fuzz::settings {

// The input goes to the same path each time, and that path with a colon is the prefix a refusal
// has to carry.
int fuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string path = scratchFolder() + "/settings.json";
  writeFile(path, data, size);
  try {
    // Only ContentError counts as a refusal; another exception escapes and is a finding. The
    // bounds are written as what must hold, so a NaN fails them too.
    GameSettings read = loadGameSettings(path);
    check(read.testAdsFillRate >= 0 && read.testAdsFillRate <= 1, "the fill rate is out of range");
    check(read.testAdsFailureRate >= 0 && read.testAdsFailureRate <= 1, "the failure rate is out of range");
    check(read.testAdsLatencySeconds >= 0 && read.testAdsLatencySeconds <= 60, "the latency is out of range");
  } catch (const ContentError& e) {
    checkNames(e.what(), path + ":");
  }
  return 0;
}

}  // namespace fb::fuzz::settings
