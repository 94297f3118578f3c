// What a headless run of the binary loads: nothing of the window, the GPU or the sound server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_binary.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A window library linked into the binary again would be mapped, and initialised, on every
// headless run.
TEST(HeadlessStartup, MapsNoWindowGraphicsOrSoundLibrary) {
  // The loader's own report; a preloaded library (the sanitizer run preloads a GL driver) is not
  // the binary's doing.
  fb::test::RunResult run = fb::test::runCommand("env -u LD_PRELOAD LD_DEBUG=libs " + std::string(FIXBENCH_BINARY) +
                                                 " --headless --level pc:1 --seconds 1");
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_THAT(run.output, HasSubstr("calling init:"));  // the loader did report
  for (const char* library : {"libSDL2", "libX11", "libxcb", "libwayland", "libasound", "libpulse", "libepoxy", "libGL"})
    EXPECT_THAT(run.output, Not(HasSubstr(library))) << library;
}

}  // namespace
