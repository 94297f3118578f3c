// Monkey runs: random input through the script player, the game's invariants after every frame,
// and the script a failing seed leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/monkey.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_runner.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace fb {

/// Destroys its target when poked, then reaches through the dead reference on its next update:
/// the kind of fault the monkey must report with its seed.
class MkDeadRefPoker : public Component {
  FB_COMPONENT(MkDeadRefPoker)
 public:
  Ref<GameObject> target;
  static void describe(TypeBuilder<MkDeadRefPoker>& t) {
    t.FB_FIELD(target);
    // Registered so that scene data can bind it to a control; the tests never call Poke
    // themselves.
    t.FB_OP(Poke);
  }
  void Poke() {
    // The reference is left pointing at the destroyed object on purpose, for onUpdate to reach
    // through. Clearing it here would take away the fault under test.
    engine().world().destroy(target.get());
    poked_ = true;
  }
  void onUpdate() override {
    // Only the access matters, so the name is thrown away. Until Poke has run, the target is left
    // alone and the scene plays on without a fault.
    if (poked_) (void)target->name();
  }

 private:
  bool poked_ = false;
};
FB_REGISTER_COMPONENT(MkDeadRefPoker)

}  // namespace fb

namespace {

using fb::test::readFile;
using fb::test::RunResult;
using testing::HasSubstr;

std::string fixtures() { return fb::test::EngineTest::fixturesDir(); }
// The tests share this directory, so each trace or script needs a file name of its own.
std::string temp(const std::string& name) { return ::testing::TempDir() + "/" + name; }

RunResult run(const std::string& args) { return fb::test::runGame(args); }

TEST(Monkey, ASeedPlaysTheSameStepsAndGivesTheSameTraceEveryTime) {
  auto monkey = [](int seed, const std::string& trace) {
    return run("--headless --scene MainMenu --monkey " + std::to_string(seed) + " --events 300 --trace " + temp(trace));
  };
  const RunResult first = monkey(11, "monkey_a.jsonl");
  const RunResult again = monkey(11, "monkey_b.jsonl");
  // Two equal traces would also come from a monkey that ignored its seed; the run with seed 12
  // rules that out.
  const RunResult other = monkey(12, "monkey_c.jsonl");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_THAT(first.output, HasSubstr("monkey: seed 11: 300 steps"));
  const std::string trace = readFile(temp("monkey_a.jsonl"));
  // Shows that the trace has content, since two empty files would compare equal as well.
  EXPECT_THAT(trace, HasSubstr("\"event\":\"sceneLoaded\",\"frame\":"));
  EXPECT_EQ(trace, readFile(temp("monkey_b.jsonl")));
  EXPECT_NE(trace, readFile(temp("monkey_c.jsonl"))) << "another seed plays other steps";
}

// A screen with no way off is a broken invariant: the seed fails, and its script replays the
// failure at the same frame.
TEST(Monkey, AFailingSeedWritesTheScriptThatReplaysTheFailure) {
  const std::string script = temp("trap.script");
  // A script left by an earlier run could pass for the one this run should write. The result is
  // ignored because the file may well not exist.
  std::remove(script.c_str());
  const std::string game = "--headless --content " + fixtures() + " --scene MK_Trap";
  const RunResult failed = run(game + " --monkey 3 --events 200 --failure-script " + script);
  ASSERT_EQ(failed.status, 1) << failed.output;
  EXPECT_THAT(failed.output, HasSubstr("monkey: seed 3 failed at "));
  EXPECT_THAT(failed.output, HasSubstr("the screen 'Canvas/Trap' has offered no way off"));
  EXPECT_THAT(failed.output, HasSubstr(script));

  const std::string text = readFile(script);
  const std::size_t replay = text.find("# replay: fixbench ");
  ASSERT_NE(replay, std::string::npos) << text;
  // "# replay: fixbench " is 19 characters long, so this takes the rest of that line: the
  // arguments without the program name, which `run` supplies itself.
  const std::string command = text.substr(replay + 19, text.find('\n', replay) - replay - 19);
  // The replay has no monkey to watch the game, so the command must ask for the invariant checks
  // itself.
  EXPECT_THAT(command, HasSubstr("--invariants"));
  const RunResult replayed = run(command);
  EXPECT_EQ(replayed.status, 1) << replayed.output;
  // Adding 7 skips "failed " and keeps the text from "at " onwards. Only its first line is
  // compared, and it must follow "invariants: " in the replay, so both the place and the reason of
  // the failure have to agree.
  const std::string failure = failed.output.substr(failed.output.find("failed at ") + 7);
  EXPECT_THAT(replayed.output, HasSubstr("invariants: " + failure.substr(0, failure.find('\n'))));
}

// A reference to a destroyed object, dereferenced, stops the program: the stop must still name
// the seed and leave the script behind.
TEST(MonkeyDeathTest, ADeadObjectReachedIsReportedWithTheSeedAndTheScript) {
  const std::string script = temp("dead_ref.script");
  std::remove(script.c_str());
  fb::HeadlessOptions options;
  options.contentDir = fixtures();
  options.scene = "MK_DeadRef";
  app::MonkeyOptions monkey;
  monkey.seed = 5;
  monkey.events = 500;
  monkey.failureScript = script;
  options.observer = app::monkeyObserver(monkey);
  // EXPECT_EXIT runs the game in a child process, so the test outlives the stop. What comes back
  // is the exit status, the error output matched here, and the script file read next.
  EXPECT_EXIT(fb::runHeadless(options), testing::ExitedWithCode(1),
              "monkey: seed 5 failed at .*: the game reached a dead object: .*destroyed");
  EXPECT_THAT(readFile(script), HasSubstr("at "));

  // The copy keeps the content folder and the scene, without which the recorded input would meet
  // another game. Only the source of input and the observer change.
  fb::HeadlessOptions replay = options;
  replay.scriptPath = script;
  // Default options carry no seed of this test, and the failure is then reported under
  // "invariants:" instead of "monkey: seed 5".
  replay.observer = app::monkeyObserver({});
  EXPECT_EXIT(fb::runHeadless(replay), testing::ExitedWithCode(1), "invariants: .*the game reached a dead object");
}

TEST(Monkey, FlagsThatDoNotFitAreRefusedByName) {
  // `error` needs to be only a part of the output, so the rows do not depend on the text around
  // it.
  struct Row {
    const char* args;
    const char* error;
  };
  const Row rows[] = {
      {"--headless --events 10", "--events goes with --monkey"},
      {"--monkey 1", "--monkey runs headless: add --headless"},
      {"--invariants", "--invariants runs headless"},
      {"--headless --monkey 1 --script x.script", "does not go with --script"},
      {"--headless --monkey 1 --seconds 5", "does not go with --seconds"},
      {"--headless --monkey 1 --data-dir /tmp", "does not go with --data-dir"},
      {"--headless --failure-script x.script", "--failure-script goes with --monkey"},
      {"--headless --monkey -1", "'-1' is not a valid value for --monkey"},
      {"--headless --monkey 1 --events 0", "'0' is not a valid value for --events"},
      {"--headless --monkey", "'--monkey' needs a value"},
  };
  for (const Row& row : rows) {
    // Names the row in any failure below; many rows expect the same status, so the numbers alone
    // would not tell them apart.
    SCOPED_TRACE(row.args);
    const RunResult r = run(row.args);
    // Status 2 is a refused command line; a run that was played and failed ends with 1, as in the
    // tests above.
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.output, HasSubstr(row.error));
  }
  EXPECT_THAT(run("--help").output, HasSubstr("--monkey SEED"));
}

}  // namespace
