#pragma once
// Start-up shared by the window build and the headless runner: the content folder and its
// settings, the input script, the first scene, where progress is kept, and the engine over the
// front end's devices. A front end adds only its own devices and its own loop:
//
//   std::optional<StartupPlan> plan = planStartup(options, ProgressOwner::Run, error);  // opens nothing
//   ... the front end opens its window or its trace file, makes its devices ...
//   std::unique_ptr<Engine> engine = startEngine(*plan, std::move(frontEnd), error);  // opens the store
//   ... it wires what needs the engine ...
//   error = loadFirstScene(*engine, *plan);
//
// Errors come back as text naming the file, the flag or the folder; reportFailure prints them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/input_script.hpp"

namespace fb {

/// What the command line says about a run, whichever front end plays it.
struct StartupOptions {
  std::string contentDir;  // empty: the game's own content/
  std::string scene;       // empty: the settings' first scene
  std::string scriptPath;  // empty: no script
  std::string dataDir;     // empty: as ProgressOwner says
  std::uint64_t seed = 1;
  std::string sceneSource = "--scene";  // the flag that named `scene`, for messages
  /// Runs once the first scene has loaded, before the first frame: the entry point's own set-up
  /// of the game (which level to play). A message refuses the run.
  std::function<std::string(Engine&)> afterFirstScene;
};

/// Whose progress the store keeps. A player's (the window build): in the user's data folder
/// unless a folder is given; when no store file can be made there, the game plays on unsaved
/// and says so. A run's (headless: tests, bots): in memory unless a folder is given; when that
/// folder's store cannot be made, the run is refused.
enum class ProgressOwner { Player, Run };

/// Reads an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

/// The folder progress is kept in: `chosen` when given; else, for a player, $XDG_DATA_HOME/fixbench,
/// else $HOME/.local/share/fixbench, else ./.fixbench; nullopt for a run's store in memory.
std::optional<std::string> progressFolder(const std::string& chosen, ProgressOwner owner,
                                          const Environment& environment);
std::optional<std::string> progressFolder(const std::string& chosen, ProgressOwner owner);

/// What start-up read and decided before any device opens.
struct StartupPlan {
  std::string contentDir;
  GameSettings settings;
  std::string firstScene;
  std::string firstSceneSource;  // where its name came from, for the message when it does not load
  std::string scriptPath;        // empty: no script
  std::vector<ScriptStep> script;
  ProgressOwner owner = ProgressOwner::Run;
  std::optional<std::string> progressFolder;  // nullopt: a store in memory
  std::uint64_t seed = 1;
  std::function<std::string(Engine&)> afterFirstScene;
};

/// Finds the content folder, reads its settings.json and the input script, and chooses the first
/// scene (the flag, else the settings'). On a missing folder, bad settings or a bad or unreadable
/// script returns nullopt with `error` naming the folder or file and what is wrong.
std::optional<StartupPlan> planStartup(const StartupOptions& options, ProgressOwner owner, std::string& error);

/// A front end's part of the engine.
struct FrontEnd {
  EngineBackends devices;  // audio, haptics, ads, links, log; start-up opens the store
  EngineConfig config;     // screen size and trace; start-up fills in content, settings and seed
  std::function<void(const std::string&)> log;  // start-up's and the store's own lines; null: stderr
};

/// Opens the plan's store and builds the engine. Returns nullptr with `error` when a run's store
/// cannot be opened.
std::unique_ptr<Engine> startEngine(const StartupPlan& plan, FrontEnd frontEnd, std::string& error);

/// Loads the plan's first scene now, then runs its `afterFirstScene`. Returns "" or a message naming
/// the scene, where its name came from and what is wrong with its file, or the set-up's message.
std::string loadFirstScene(Engine& engine, const StartupPlan& plan);

/// Writes "fixbench: <error>" to standard error; returns 1, the exit status of a refused run.
int reportFailure(const std::string& error);

}  // namespace fb
