// The link opener starts whatever `xdg-open` is first on PATH; these tests put a recording stand-in
// there, so they see exactly the arguments a real handler would get.
#include "platform/desktop/xdg_links.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fb {
namespace {

using ::testing::HasSubstr;

class XdgLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("fixbench_links_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    record_ = (dir_ / "opened.txt").string();
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("FIXBENCH_LINK_RECORD", record_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("FIXBENCH_LINK_RECORD");
    std::filesystem::remove_all(dir_);
  }

  // A stand-in handler that writes its argument count and first argument, one per line.
  void installRecorder() {
    auto script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" >> \"$FIXBENCH_LINK_RECORD\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }

  // Waits for the stand-in (a separate process) to have written `lines` lines.
  std::vector<std::string> recorded(std::size_t lines) {
    std::vector<std::string> out;
    for (int attempt = 0; attempt < 500 && out.size() < lines; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      out.clear();
      std::ifstream in(record_);
      for (std::string line; std::getline(in, line);) out.push_back(line);
    }
    return out;
  }

  XdgLinkOpener opener() {
    return XdgLinkOpener([this](const std::string& line) { log_.push_back(line); });
  }

  std::filesystem::path dir_;
  std::string record_, oldPath_;
  std::vector<std::string> log_;
};

TEST_F(XdgLinksTest, HandsTheLinkOnAsOneArgumentWithNoShellInBetween) {
  installRecorder();
  const std::string tricky = "https://example.com/p?a=1&b=$(touch${IFS}pwned);c=`id`|d";
  auto links = opener();
  links.open(tricky);
  links.open("market://details?id=com.fixbench.game");
  // Two handlers run side by side, so either may write first; each writes its own two lines at once.
  std::vector<std::string> lines = recorded(4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT((std::vector<std::string>{lines[0] + " " + lines[1], lines[2] + " " + lines[3]}),
              ::testing::UnorderedElementsAre("1 " + tricky, "1 market://details?id=com.fixbench.game"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  ASSERT_FALSE(log_.empty());
  EXPECT_THAT(log_.front(), HasSubstr("opening"));
}

TEST_F(XdgLinksTest, RefusesOtherSchemesAndSaysSo) {
  installRecorder();
  auto links = opener();
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "https://example.com/a b", "ftp://x", ""})
    links.open(url);
  links.open("http://example.com/");  // the only one that may reach the handler
  EXPECT_THAT(recorded(2), ::testing::ElementsAre("1", "http://example.com/"));
  ASSERT_EQ(log_.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_THAT(log_[i], HasSubstr("refused"));
}

TEST_F(XdgLinksTest, AMissingHandlerIsLoggedNotThrown) {
  ::setenv("PATH", dir_.string().c_str(), 1);  // a folder without xdg-open
  auto links = opener();
  links.open("https://example.com/");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr("cannot start xdg-open"));
}

}  // namespace
}  // namespace fb
