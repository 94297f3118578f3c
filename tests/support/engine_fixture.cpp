/*
 * Builds a headless engine from silent, recording and in-memory backends and gives tests the means
 * to advance it, query it and replay input. The engine is made in restart() alone, which the
 * constructor also calls, so a test can swap content, store, settings or seed midway. Log lines
 * gather in one static vector and trace output in trace_, and a restart empties both. Lookups that
 * fail record a test failure and return an empty result, so the test goes on.
 */
#include "support/engine_fixture.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "platform/headless/recording_haptics.hpp"
#include "platform/headless/recording_links.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"

namespace fb::test {

namespace {
class CapturingLog final : public LogSink {
 public:
  // Only a reference is kept, so the vector has to outlive the engine that owns this sink.
  explicit CapturingLog(std::vector<std::string>& lines) : lines_(lines) {}
  void write(const std::string& line) override { lines_.push_back(line); }

 private:
  std::vector<std::string>& lines_;
};

std::vector<std::string>& logStorage() {
  // Static storage outlives each fixture's engine, so lines logged during teardown still have
  // somewhere to go.
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

std::string EngineTest::fixturesDir() { return std::string(FIXBENCH_SOURCE_DIR) + "/tests/fixtures"; }

EngineTest::EngineTest() { restart(fixturesDir()); }

EngineTest::~EngineTest() {
  script_.reset();
  engine_.reset();
}

void EngineTest::restart(const std::string& contentDir, std::unique_ptr<KeyValueStore> store,
                         const GameSettings& settings, std::uint64_t seed) {
  script_.reset();
  engine_.reset();
  // Cleared only after the old engine is gone, so nothing it writes while shutting down shows up
  // in the new engine's output.
  trace_.str({});
  logStorage().clear();
  EngineBackends backends;
  backends.store = store ? std::move(store) : makeMemoryStore([](const std::string& line) { logStorage().push_back(line); });
  backends.audio = std::make_unique<SilentAudioDevice>();
  auto haptics = std::make_unique<RecordingHaptics>();
  // Taken before the move: ownership passes to the engine, but the object stays at the same
  // address.
  haptics_ = haptics.get();
  backends.haptics = std::move(haptics);
  backends.ads = std::make_unique<ScriptedAdsSdk>();
  backends.links = std::make_unique<RecordingLinkOpener>();
  backends.log = std::make_unique<CapturingLog>(logStorage());
  EngineConfig config;
  config.contentDir = contentDir;
  config.settings = settings;
  config.seed = seed;
  config.trace = &trace_;
  engine_ = std::make_unique<Engine>(std::move(config), std::move(backends));
}

const std::vector<std::string>& EngineTest::logLines() const { return logStorage(); }

void EngineTest::step(double seconds, const std::vector<InputEvent>& events) { engine_->step(seconds, events); }

void EngineTest::stepSeconds(double seconds) {
  // Rounds to the nearest frame: 0.2 s gives 12 frames, and less than half a frame gives none.
  long frames = std::lround(seconds * 60.0);
  for (long i = 0; i < frames; ++i) step();
}

void EngineTest::loadFixtureScene(const std::string& name) {
  std::string error = engine_->scenes().loadSceneNow(name);
  // A fatal assertion inside a helper returns from the helper only; the calling test carries on.
  ASSERT_TRUE(error.empty()) << error;
}

GameObject* EngineTest::object(const std::string& path) {
  GameObject* o = world().find(path);
  if (!o) ADD_FAILURE() << "no object at " << path;
  return o;
}

bool EngineTest::active(const std::string& path) {
  GameObject* o = object(path);
  return o && o->activeInHierarchy();
}

std::string EngineTest::text(const std::string& path) {
  GameObject* o = object(path);
  Text* label = o ? o->getComponent<Text>() : nullptr;
  // Checks `o` as well, because object() has already reported a missing one.
  if (o && !label) ADD_FAILURE() << path << " has no Text";
  return label ? label->text : "";
}

void EngineTest::click(const std::string& path) {
  GameObject* o = object(path);
  Button* button = o ? o->getComponent<Button>() : nullptr;
  if (!button) {
    ADD_FAILURE() << path << " is no button";
    return;
  }
  button->click();
}

int EngineTest::traceCount(const std::string& trace, const std::string& event, const std::string& detail) {
  int n = 0;
  std::istringstream lines(trace);
  // Matches the serialised text directly, so the event must be written without a space after the
  // colon. Each matching line adds one.
  for (std::string line; std::getline(lines, line);)
    n += line.find("\"event\":\"" + event + "\"") != std::string::npos && line.find(detail) != std::string::npos;
  return n;
}

}  // namespace fb::test

namespace fb::test {

std::string EngineTest::solutionScript(const std::string& name) {
  return fixturesDir() + "/../solutions/" + name + ".script";
}

void EngineTest::playScript(const std::string& file) {
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no script " << file;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseInputScript(text.str(), file, steps, error)) << error;
  const double now = time().realtime();
  // Script times count from zero, so they are shifted to the engine's present time.
  for (ScriptStep& s : steps) s.at += now;
  script_ = std::make_unique<ScriptPlayer>(*engine_, std::move(steps), file, &sdk());
  script_->attach();
  // One second past the last step bounds the loop even if the player never reports that it has
  // finished.
  const double end = script_->lastStepEnd() + 1;
  while (!script_->finished() && time().realtime() < end) step();
  EXPECT_FALSE(script_->hadErrors()) << file << ": a step named a missing or inactive object";
}

}  // namespace fb::test
