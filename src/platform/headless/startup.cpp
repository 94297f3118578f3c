/*
 * Turns start options into a running engine in stages, each of which can stop with a message.
 * planStartup checks the content folder, reads the settings and script, and settles the first
 * scene and progress folder without opening a store. startEngine opens the store and builds the
 * engine from that plan, and loadFirstScene then loads the scene into it. Errors travel as text,
 * which reportFailure prints.
 */
#include "platform/headless/startup.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/data.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"

namespace fb {

namespace {
using Log = std::function<void(const std::string&)>;

std::string envValue(const Environment& environment, const char* name) {
  const char* value = environment(name);
  // The lookup may give null, which a std::string must not be built from; unset and empty
  // variables therefore look alike to progressFolder.
  return value ? value : "";
}

std::string chooseContentDir(const std::string& chosen) {
  return chosen.empty() ? std::string(FIXBENCH_SOURCE_DIR "/content") : chosen;
}

bool readScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  // Having no script is valid and leaves the steps as they were.
  if (path.empty()) return true;
  return parseInputScript(readTextFile(path), path, steps, error);
}

std::unique_ptr<KeyValueStore> openProgressStore(const StartupPlan& plan, const Log& log, std::string& error) {
  if (!plan.progressFolder) return makeMemoryStore(log);
  const std::string& folder = *plan.progressFolder;
  if (auto store = makeSqliteStore((std::filesystem::path(folder) / "progress.db").string(), log)) return store;
  // A run owner has a folder only if one was chosen explicitly, so failing to open it is an error
  // rather than a reason to fall back to memory.
  if (plan.owner == ProgressOwner::Run) {
    error = "no store can be opened in " + folder;
    return nullptr;
  }
  // The store itself says, once, that this run's progress lives in memory only.
  return std::make_unique<KeyValueStore>(makeMemoryBackend("no store can be opened in " + folder), log);
}
}  // namespace

std::optional<std::string> progressFolder(const std::string& chosen, ProgressOwner owner,
                                          const Environment& environment) {
  // The first non-empty source wins. With nothing chosen, XDG_DATA_HOME unset and HOME=/home/u, an
  // owner other than Run gets /home/u/.local/share/fixbench; with HOME empty too, the folder is
  // relative to the working directory.
  if (!chosen.empty()) return chosen;
  if (owner == ProgressOwner::Run) return std::nullopt;
  if (std::string xdg = envValue(environment, "XDG_DATA_HOME"); !xdg.empty()) return xdg + "/fixbench";
  if (std::string home = envValue(environment, "HOME"); !home.empty()) return home + "/.local/share/fixbench";
  return ".fixbench";
}

std::optional<std::string> progressFolder(const std::string& chosen, ProgressOwner owner) {
  return progressFolder(chosen, owner, [](const char* name) { return std::getenv(name); });
}

std::optional<StartupPlan> planStartup(const StartupOptions& options, ProgressOwner owner, std::string& error) {
  StartupPlan plan;
  plan.contentDir = chooseContentDir(options.contentDir);
  // Passing an error code makes a failed lookup count as "not a folder" instead of throwing.
  std::error_code ignored;
  if (!std::filesystem::is_directory(plan.contentDir, ignored)) {
    error = "no content folder at " + plan.contentDir + " (--content names the folder with scenes/)";
    return std::nullopt;
  }
  const std::string settingsPath = plan.contentDir + "/settings.json";
  try {
    plan.settings = loadGameSettings(settingsPath);
    // Reading can fail in two ways: a false result returns here, while a ContentError goes to the
    // handler below.
    if (!readScript(options.scriptPath, plan.script, error)) return std::nullopt;
  } catch (const ContentError& e) {
    error = e.what();
    return std::nullopt;
  }
  const bool sceneFlag = !options.scene.empty();
  plan.firstScene = sceneFlag ? options.scene : plan.settings.firstScene;
  // Kept only so that loadFirstScene can say where a scene name that fails to load came from.
  plan.firstSceneSource = sceneFlag ? "chosen by " + options.sceneSource : "the first scene of " + settingsPath;
  plan.scriptPath = options.scriptPath;
  plan.owner = owner;
  plan.progressFolder = progressFolder(options.dataDir, owner);
  plan.seed = options.seed;
  plan.afterFirstScene = options.afterFirstScene;
  return plan;
}

std::unique_ptr<Engine> startEngine(const StartupPlan& plan, FrontEnd frontEnd, std::string& error) {
  Log log = frontEnd.log ? frontEnd.log : [](const std::string& line) { std::cerr << line << '\n'; };
  // Replaces any store the front end supplied, and must happen before the devices are moved into
  // the engine.
  frontEnd.devices.store = openProgressStore(plan, log, error);
  if (!frontEnd.devices.store) return nullptr;
  EngineConfig config = std::move(frontEnd.config);
  config.contentDir = plan.contentDir;
  config.settings = plan.settings;
  config.seed = plan.seed;
  return std::make_unique<Engine>(std::move(config), std::move(frontEnd.devices));
}

std::string loadFirstScene(Engine& engine, const StartupPlan& plan) {
  std::string error = engine.scenes().loadSceneNow(plan.firstScene);
  // The hook runs only once the scene has loaded, and its result is returned unprefixed; an empty
  // string means success.
  if (error.empty()) return plan.afterFirstScene ? plan.afterFirstScene(engine) : std::string();
  return "cannot start with scene '" + plan.firstScene + "' (" + plan.firstSceneSource + "): " + error;
}

int reportFailure(const std::string& error) {
  std::cerr << "fixbench: " << error << '\n';
  return 1;
}

}  // namespace fb
