// What start-up decides for both front ends before the first frame: where progress is kept, and
// what it says for each way a start can be refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/headless/startup.hpp"

namespace {

using fb::ProgressOwner;

TEST(Startup, ProgressFolderIsTheFlagElseTheUsersDataFolderForAPlayerElseMemory) {
  struct Case {
    std::string chosen;
    ProgressOwner owner;
    // A null pointer is a variable that is not set, "" one that is set but empty; the cases cover
    // both.
    const char* xdgDataHome;
    const char* home;
    // No value means that progress is kept in memory and no folder is used.
    std::optional<std::string> folder;
  };
  const std::vector<Case> cases = {
      {"/saves", ProgressOwner::Player, "/xdg", "/home/p", "/saves"},
      {"/saves", ProgressOwner::Run, "/xdg", "/home/p", "/saves"},
      {"", ProgressOwner::Player, "/xdg", "/home/p", "/xdg/fixbench"},
      // An empty XDG_DATA_HOME counts as unset.
      {"", ProgressOwner::Player, "", "/home/p", "/home/p/.local/share/fixbench"},
      {"", ProgressOwner::Player, nullptr, "/home/p", "/home/p/.local/share/fixbench"},
      {"", ProgressOwner::Player, nullptr, "", ".fixbench"},
      // A run never writes into the player's own progress unless told to.
      {"", ProgressOwner::Run, "/xdg", "/home/p", std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The lookup is passed in as a function, so the cases never touch the environment of the test
    // process. Names other than the two known ones count as unset.
    auto environment = [&c](const std::string& name) -> const char* {
      return name == "XDG_DATA_HOME" ? c.xdgDataHome : name == "HOME" ? c.home : nullptr;
    };
    // Traced for the third case: no flag, a player and "/xdg" give "/xdg/fixbench". With neither
    // variable usable the folder is the relative ".fixbench".
    EXPECT_EQ(fb::progressFolder(c.chosen, c.owner, environment), c.folder) << "case " << i;
  }
}

class StartupRefusal : public ::testing::Test {
 protected:
  // Builds the folder anew for each test: a content folder with one scene that has no objects, and
  // a plain file. The old tree goes first so that leftovers cannot turn a refusal into a start.
  StartupRefusal() {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(content_ + "/scenes");
    write(content_ + "/scenes/Empty.json", R"({"objects": []})");
    write(root_ + "/a_file", "not a folder");
  }

  // The stream is a temporary, so the file is closed, and its text written out, before the next
  // statement reads it.
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  /// Every start-up step a front end takes, up to the first scene; the first error, or "".
  std::string startUp(const fb::StartupOptions& options, ProgressOwner owner) {
    // Shared by the steps that can fail; each is left at its first failure, so the text returned
    // belongs to the step that refused.
    std::string error;
    std::optional<fb::StartupPlan> plan = fb::planStartup(options, owner, error);
    if (!plan) return error;
    // Built on every call, because `startEngine` takes the devices over with the move.
    fb::FrontEnd frontEnd;
    frontEnd.devices.audio = std::make_unique<fb::SilentAudioDevice>();
    frontEnd.devices.ads = std::make_unique<fb::ScriptedAdsSdk>();
    frontEnd.devices.haptics = std::make_unique<fb::RecordingHaptics>();
    frontEnd.devices.links = std::make_unique<fb::RecordingLinkOpener>();
    frontEnd.devices.log = std::make_unique<fb::MemoryLogSink>();
    // Collects the lines in `log_`, which outlives the engine: the engine is destroyed when this
    // method returns.
    frontEnd.log = [this](const std::string& line) { log_ += line + "\n"; };
    std::unique_ptr<fb::Engine> engine = fb::startEngine(*plan, std::move(frontEnd), error);
    if (!engine) return error;
    return fb::loadFirstScene(*engine, *plan);
  }

  // Must stay above `content_`, which is built from it; members are initialized in the order they
  // are declared.
  const std::string root_ = ::testing::TempDir() + "/startup_refusal";
  const std::string content_ = root_ + "/content";
  std::string log_;
};

TEST_F(StartupRefusal, EachRefusalNamesTheFolderFileOrFlagAndWhatIsWrong) {
  struct Case {
    const char* what;
    ProgressOwner owner;
    std::string settings;  // empty: no settings.json
    fb::StartupOptions options;
    // Looked for as a part of the message, so a case may give just the telling piece.
    std::string error;  // "": the start goes through
    std::string logged;
  };
  const std::string content = content_;
  const std::string settingsFile = content + "/settings.json";
  // A file in the place of a parent folder blocks creation even for root, which a permission bit
  // would not.
  const std::string unusable = root_ + "/a_file/saves";  // below a file: no store can be made there
  // The two last cases share one unusable folder and differ in the owner: a run is refused, while
  // a player goes on in memory and is told so in the log. In the JSON case the text breaks off
  // after its line break, hence the ":2" in the message.
  const std::vector<Case> cases = {
      {"missing content folder", ProgressOwner::Run, "", {root_ + "/nowhere", "Empty"},
       "no content folder at " + root_ + "/nowhere", ""},
      {"settings that are not JSON", ProgressOwner::Run, "{\n\"firstScene\": ", {content, "Empty"},
       settingsFile + ":2: not valid JSON", ""},
      {"a setting of the wrong type", ProgressOwner::Run, R"({"firstScene": 3})", {content, "Empty"},
       settingsFile + ": \"firstScene\" must be a text", ""},
      {"unreadable script", ProgressOwner::Run, "", {content, "Empty", root_ + "/absent.script"},
       root_ + "/absent.script: cannot be read", ""},
      {"first scene of the settings missing", ProgressOwner::Run, R"({"firstScene": "Nowhere"})", {content},
       "cannot start with scene 'Nowhere' (the first scene of " + settingsFile + "): " + content +
           "/scenes/Nowhere.json: no such scene file",
       ""},
      {"--scene wins over the settings", ProgressOwner::Run, R"({"firstScene": "Empty"})", {content, "Elsewhere"},
       "cannot start with scene 'Elsewhere' (chosen by --scene)", ""},
      {"a run's store that cannot be made", ProgressOwner::Run, "", {content, "Empty", "", unusable},
       "no store can be opened in " + unusable, ""},
      {"a player's store that cannot be made", ProgressOwner::Player, "", {content, "Empty", "", unusable}, "",
       "store: no store can be opened in " + unusable + "; progress of this run lives in memory only"},
  };
  for (const Case& c : cases) {
    // Settings of the case before must not leak into this one; removing a file that is not there
    // is no error.
    std::filesystem::remove(settingsFile);
    if (!c.settings.empty()) write(settingsFile, c.settings);
    log_.clear();
    std::string error = startUp(c.options, c.owner);
    // An empty text is found in every string, so a start that should succeed needs a comparison
    // for equality, not a search.
    if (c.error.empty())
      EXPECT_EQ(error, "") << c.what;
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // For the same reason a case with an empty `logged` accepts whatever the log holds.
    EXPECT_NE(log_.find(c.logged), std::string::npos) << c.what << ": " << log_;
  }
}

}  // namespace
