// The content checker: the shipped content passes it, a small broken folder gives one line for
// each problem it holds and nothing else, and the exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/checker.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

using testing::ContainsRegex;
using testing::ElementsAreArray;

std::string brokenFolder() { return fb::test::EngineTest::fixturesDir() + "/check"; }

// A final newline adds no empty entry: "a\nb\n" gives two lines, and an empty text gives none. A
// blank line in the middle does count, so stray output shows up in the comparisons.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// `kind` only tells the reader what the entry stands for; no test compares it. `line` must match
// the checker's output to the letter.
struct Expected {
  const char* kind;
  std::string line;  // after "<folder>/"
};

// One problem of each kind in tests/fixtures/check, in the order the checker reports them:
// load errors (templates, then scenes), the scene's static checks, then each level's live ones.
const std::vector<Expected> kBrokenFolder = {
    {"unresolved reference",
     "templates/BrokenReference.json: object 'Mover', component 'CoinAnimation', field 'target': the reference "
     "\"./Nowhere\" names no object in {dir}/templates/BrokenReference.json"},
    {"missing sprite",
     "templates/MissingAssets.json: object 'Icons', component 'Image', field 'sprite': "
     "{dir}/sprites/no_such_sprite.png: cannot load the image (Unable to open file)"},
    {"missing sound, in the same file",
     "templates/MissingAssets.json: object 'Icons', component 'AudioSource', field 'clip': "
     "{dir}/sounds/no_such_sound.wav: cannot be read (missing or no permission)"},
    {"task object outside its level (the HUD's PCOn of the next task is allowed)",
     "scenes/GamePlay.json: Levels/PC0: LevelHandler.currentTask[0].taskObject: 'Outside' lies outside the level; "
     "a task's object is one of the level object's descendants or a HUD button (Canvas/HUD/PCOn, Canvas/HUD/Ok)"},
    {"a component's own rule: one hint image",
     "scenes/GamePlay.json: Levels/PC0/Part: DragObject.images_DragObject: images_DragObject holds one hint image; "
     "it needs none or two"},
    {"parallel swipe lists",
     "scenes/GamePlay.json: Game: GameManager.swipeButtonParents: has 1 entry where swipeButtons has 0 entries; "
     "each swipe direction's button template needs its parent at the same index (UP, DOWN, LEFT, RIGHT)"},
    {"level objects against the catalogue",
     "scenes/GamePlay.json: Game: GameManager.pc_LevelPrefabs: has 2 entries where LevelsManager.pcLevels has 1 "
     "entry; catalogue entry i plays the level object at index i, so both lists need the same length"},
    {"a gap in a mode",
     "scenes/GamePlay.json: Game: GameManager.laptop_LevelPrefabs[0]: empty: LevelsManager.laptopLevels[0] has no "
     "level object, a gap in the mode's levels; name its level object (one with a LevelHandler)"},
    {"a zone the player cannot reach (the open one next to it is reached)",
     "scenes/GamePlay.json: Levels/PC0/Cage/Zone: tag PickItem: the player cannot walk into this zone from the "
     "level's playerPosition (-3.00, 0.00) around the floor's solid boxes; move the zone or clear a way to it"},
};

// Kept apart from the list above because it is reported only when the bot plays the levels too.
const Expected kTooShortForTheBot = {
    "a level time below the bot's",
    "scenes/GamePlay.json: Progress: LevelsManager.pcLevels[0].levelTime: 1 s is not enough for the bot to win pc:1 "
    "(stuck before the first task: the level's time ran out); give the level more time or make the job winnable"};

// Puts the folder in front of the line and in place of each "{dir}" marker, five characters long.
// The BrokenReference entry gets the folder twice, once in each way. The search starts again from
// the front after each replacement, so the folder's own path must not contain the marker or the
// loop would not end.
std::string inFolder(const Expected& e) {
  std::string line = brokenFolder() + "/" + e.line;
  for (std::size_t at; (at = line.find("{dir}")) != std::string::npos;) line.replace(at, 5, brokenFolder());
  return line;
}

// The order is part of the expectation, since the tests compare element by element: the bot's line
// comes after all the others.
std::vector<std::string> expectedLines(bool withBot) {
  std::vector<std::string> out;
  for (const Expected& e : kBrokenFolder) out.push_back(inFolder(e));
  if (withBot) out.push_back(inFolder(kTooShortForTheBot));
  return out;
}

// Calls the checker inside the test process, so a test can look at the report's counts as well as
// its lines; the tests of exit statuses run the binary instead.
app::CheckReport check(bool withBot) {
  fb::HeadlessOptions run;
  run.contentDir = brokenFolder();
  return app::checkContent(run, withBot);
}

TEST(Checker, TheShippedContentHasNoProblems) {
  const fb::test::RunResult run = fb::test::runGame("--check");
  EXPECT_EQ(run.status, 0) << run.output;
  // A single line means that no warning or problem was printed beside the summary.
  ASSERT_EQ(lines(run.output).size(), 1u) << run.output;
  // The leading [1-9] refuses a count of zero: a run that found no content would have no problems
  // either.
  EXPECT_THAT(run.output, ContainsRegex("^[1-9][0-9]* scenes, [1-9][0-9]* templates, [1-9][0-9]* levels: no problems\n$"));
}

TEST(Checker, EachProblemOfTheBrokenFolderIsOneLineAndNothingElseIs) {
  const app::CheckReport report = check(false);
  // The match is exact in number, order and text, so an extra line fails the test just as a lost
  // one does.
  EXPECT_THAT(report.problems, ElementsAreArray(expectedLines(false)));
  EXPECT_EQ(report.scenes, 1);
  // Three templates are counted though the expected lines name only two template files: one
  // without a problem counts too, and load errors do not end the check.
  EXPECT_EQ(report.templates, 3);
  EXPECT_EQ(report.levels, 2);
}

TEST(Checker, WithTheBotALevelItCannotWinInItsTimeIsOneMoreLine) {
  // The lines of the plain check must stay the same, with the bot's one added at the end.
  EXPECT_THAT(check(true).problems, ElementsAreArray(expectedLines(true)));
}

TEST(Checker, ExitsWithOneAndPrintsTheLinesWhenThereAreProblemsAndTwoOnABadFlag) {
  const fb::test::RunResult broken = fb::test::runGame("--check --content " + brokenFolder());
  EXPECT_EQ(broken.status, 1);
  std::vector<std::string> expected = expectedLines(false);
  // The 9 is the number of entries in kBrokenFolder, written out by hand; a new entry there needs
  // a new number here.
  expected.push_back("fixbench: --check: 9 problems");
  EXPECT_THAT(lines(broken.output), ElementsAreArray(expected));

  // Status 2 sets a wrong command line apart from status 1, which means problems in the content.
  // The rows are --with-bot without --check, and --check joined with flags of a bot run.
  for (const char* flags : {"--with-bot", "--check --bot pc:1 --headless", "--check --trace out.jsonl"})
    EXPECT_EQ(fb::test::runGame(flags).status, 2) << flags;
}

}  // namespace
