// libFuzzer's entry, built once per target with FIXBENCH_FUZZ_ENTRY naming its function.
#include "fuzz_targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FIXBENCH_FUZZ_ENTRY(data, size);
}
