#pragma once
// A headless engine on the virtual clock for tests.
//
//   TEST_F(EngineTest, Something) {
//     GameObject* a = world().create("A");
//     auto* c = a->addComponent<MyComponent>();
//     step();              // one frame of 1/60 s
//     stepSeconds(2.0);    // whole frames until 2 s of real time have passed
//   }
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/script_player.hpp"
#include "platform/headless/scripted_ads.hpp"

namespace fb::test {

class EngineTest : public ::testing::Test {
 public:
  static std::string fixturesDir();  // tests/fixtures

  Engine& engine() { return *engine_; }
  ScriptedAdsSdk& sdk() { return dynamic_cast<ScriptedAdsSdk&>(engine_->ads()); }
  /// The haptics backend behind the engine's tracing wrapper: every kind and its options.
  RecordingHaptics& recordedHaptics() { return *haptics_; }

  // Scene queries by path from the top-level objects; a missing object fails the test.
  GameObject* object(const std::string& path);
  bool active(const std::string& path);
  std::string text(const std::string& path);
  /// Presses the button at `path` as a tap would.
  void click(const std::string& path);
  /// Trace lines of one event kind that also contain `detail`.
  static int traceCount(const std::string& trace, const std::string& event, const std::string& detail = "");

 protected:
  EngineTest();
  ~EngineTest() override;

  /// One frame of `seconds` (default 1/60 s) with the given raw input.
  void step(double seconds = 1.0 / 60.0, const std::vector<InputEvent>& events = {});
  /// Frames of 1/60 s until `seconds` of real time have passed (rounded to whole frames).
  void stepSeconds(double seconds);
  /// Loads a scene file from tests/fixtures/scenes (or the given content folder) now.
  void loadFixtureScene(const std::string& name);
  /// Replaces the engine (for a different content folder, store, settings or seed).
  void restart(const std::string& contentDir, std::unique_ptr<KeyValueStore> store = nullptr,
               const GameSettings& settings = {}, std::uint64_t seed = 1);

  World& world() { return engine_->world(); }
  Time& time() { return engine_->time(); }
  std::string trace() const { return trace_.str(); }
  /// Lines the engine logged.
  const std::vector<std::string>& logLines() const;
  /// Plays an input script file through the runner's script player, its times counted from
  /// now, frame by frame until its last step has let go; a bad script or a step naming a
  /// missing object fails the test.
  void playScript(const std::string& file);
  /// tests/solutions/NAME.script: the solution of a shipped level.
  static std::string solutionScript(const std::string& name);

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScriptPlayer> script_;  // plays into engine_, so it goes first
  std::ostringstream trace_;
  std::vector<std::string>* log_ = nullptr;
  RecordingHaptics* haptics_ = nullptr;
};

}  // namespace fb::test
