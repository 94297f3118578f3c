/*
 * Checks a content folder in stages and gathers the problems as lines of text. checkFiles loads
 * the files with an engine of its own and runs SceneChecks on the scenes that load; the first
 * scene holding both a GameManager and a LevelsManager becomes the GameScene, whose playable
 * levels feed the later stages. checkReach starts each of those levels headless with a ZoneReach
 * observer, and checkBotTime has the bot play them when asked. Without such a scene the live
 * stages are left out. runCheck prints the report and turns it into an exit status.
 */
#include "app/checker.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "app/bot.hpp"
#include "app/bot_walker.hpp"
#include "app/start_level.hpp"
#include "gameplay/screen_gameplay_hud.hpp"
#include "level_play/game_manager.hpp"
#include "level_play/level_handler.hpp"
#include "level_play/levels_manager.hpp"
#include "platform/character_controller.hpp"
#include "platform/content.hpp"
#include "platform/engine.hpp"
#include "platform/headless/scripted_ads.hpp"
#include "platform/headless/silent_audio.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"

namespace app {

namespace {

using game::LevelType;
using Problems = std::vector<std::string>;

// A level that has not started after this many frames is left to the static checks' lines.
constexpr int kMostFramesToStart = 10;
// The tags that make a box collider a zone the player must be able to walk into; ZoneReach passes
// over objects with other tags.
const char* const kZoneTags[] = {"PickItem", "DropItem", "MoveItem"};

// Ties a mode to its two parallel lists. The member pointer lets checkMode read the right array of
// whichever GameManager it is given, while the two names serve only the report lines. A mode
// without a row in kModes is not checked.
struct ModeFields {
  LevelType type;
  const char* catalogue;  // LevelsManager's list
  const char* objects;    // GameManager's parallel array of level objects
  std::vector<fb::Ref<fb::GameObject>> game::GameManager::*array;
};
// In the order the mode select shows them.
const ModeFields kModes[] = {
    {LevelType::PC, "pcLevels", "pc_LevelPrefabs", &game::GameManager::pc_LevelPrefabs},
    {LevelType::LAPTOP, "laptopLevels", "laptop_LevelPrefabs", &game::GameManager::laptop_LevelPrefabs},
    {LevelType::MOBILE, "mobileLevels", "mobile_LevelPrefabs", &game::GameManager::mobile_LevelPrefabs},
};

std::string line(const std::string& file, const std::string& object, const std::string& field, const std::string& what) {
  return fmt::format("{}: {}: {}: {}", file, object, field, what);
}

std::string entries(std::size_t count) { return count == 1 ? "1 entry" : fmt::format("{} entries", count); }

// Visits the object before its children, depth first, so problem lines follow the order of the
// hierarchy.
void forEachObject(fb::GameObject& object, const std::function<void(fb::GameObject&)>& visit) {
  visit(object);
  for (std::size_t i = 0; i < object.childCount(); ++i) forEachObject(*object.child(i), visit);
}

template <class T>
T* findComponent(const std::vector<std::unique_ptr<fb::GameObject>>& roots) {
  T* found = nullptr;
  for (const auto& root : roots)
    forEachObject(*root, [&](fb::GameObject& o) {
      // The first match in depth-first order wins; the walk goes on but no longer looks.
      if (!found) found = o.getComponent<T>();
    });
  return found;
}

// Climbs the parents by identity, not by name. An object counts as within itself, so a task may
// point at the level object.
bool isWithin(const fb::GameObject& object, const fb::GameObject& ancestor) {
  for (const fb::GameObject* o = &object; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

/// The HUD's task buttons (POWER ON, OK) are the one place a task's object may lie outside its level.
bool isHudButton(const fb::GameObject& object) {
  // Both conditions are needed: the object itself carries the Button, and it or one of its
  // ancestors carries the HUD screen.
  if (!object.getComponent<fb::Button>()) return false;
  for (const fb::GameObject* o = &object; o; o = o->parent())
    if (o->getComponent<game::Screen_GameplayHUD>()) return true;
  return false;
}

/// A level the game scene can start: what the live checks need of it.
struct PlayableLevel {
  std::string name;           // as --level names it
  std::string catalogueField; // "LevelsManager.pcLevels[0]"
  std::string cataloguePath;  // the LevelsManager's object
};

/// What the checks of the scene files found that the live checks go on with.
struct GameScene {
  std::string file;
  std::string name;
  // Counts the catalogue's entries in all modes, broken ones too, so it can be larger than
  // playable.size().
  int levels = 0;
  std::vector<PlayableLevel> playable;
};

// Checks one loaded scene as it was authored, without starting it. It keeps references to the file
// name, the roots and the problem list, so it must not outlive the loader's callback that creates
// it.
class SceneChecks {
 public:
  SceneChecks(const std::string& file, const std::vector<std::unique_ptr<fb::GameObject>>& roots, Problems& out)
      : file_(file), roots_(roots), out_(out) {}

  // Goes from general to special: object checks for any scene, the swipe lists where there is a
  // GameManager, the levels where there is a LevelsManager as well. The caller passes the same
  // game for all scenes; once it is set, later scenes skip the level checks.
  void run(std::optional<GameScene>& game) {
    for (const auto& root : roots_) forEachObject(*root, [&](fb::GameObject& o) { checkObject(o); });
    const game::GameManager* manager = findComponent<game::GameManager>(roots_);
    if (!manager) return;
    checkSwipeLists(*manager);
    const game::LevelsManager* catalogue = findComponent<game::LevelsManager>(roots_);
    if (!catalogue || game) return;  // the first game scene's levels are the ones played
    game = GameScene{file_, std::filesystem::path(file_).stem().string(), 0, {}};
    for (const ModeFields& mode : kModes) checkMode(*manager, *catalogue, mode, *game);
  }

 private:
  void checkObject(fb::GameObject& object) {
    for (const auto& component : object.components()) {
      // A fresh list for each component, so the type name put before the field belongs to the
      // component that reported it.
      std::vector<fb::AuthoringProblem> problems;
      component->authoringProblems(problems);
      for (const fb::AuthoringProblem& p : problems)
        out_.push_back(line(file_, object.path(), component->type().name + "." + p.field, p.message));
    }
    if (const game::LevelHandler* level = object.getComponent<game::LevelHandler>()) checkTaskObjects(*level);
  }

  void checkTaskObjects(const game::LevelHandler& level) {
    const fb::GameObject& levelObject = level.gameObject();
    for (std::size_t i = 0; i < level.currentTask.items.size(); ++i) {
      const fb::GameObject* task = level.currentTask.items[i].taskObject.get();
      // A task without an object is passed over here; only an object that is set can lie in the
      // wrong place.
      if (!task || isWithin(*task, levelObject) || isHudButton(*task)) continue;
      out_.push_back(line(file_, levelObject.path(), fmt::format("LevelHandler.currentTask[{}].taskObject", i),
                          fmt::format("'{}' lies outside the level; a task's object is one of the level object's "
                                      "descendants or a HUD button (Canvas/HUD/PCOn, Canvas/HUD/Ok)",
                                      task->path())));
    }
  }

  void checkSwipeLists(const game::GameManager& manager) {
    // Only the lengths are compared. With four buttons and three parents the line says the parents
    // have 3 entries where swipeButtons has 4 entries.
    if (manager.swipeButtons.size() == manager.swipeButtonParents.size()) return;
    out_.push_back(line(file_, manager.gameObject().path(), "GameManager.swipeButtonParents",
                        fmt::format("has {} where swipeButtons has {}; each swipe direction's button template "
                                    "needs its parent at the same index (UP, DOWN, LEFT, RIGHT)",
                                    entries(manager.swipeButtonParents.size()), entries(manager.swipeButtons.size()))));
  }

  void checkMode(const game::GameManager& manager, const game::LevelsManager& catalogue, const ModeFields& mode,
                 GameScene& game) {
    const std::vector<std::shared_ptr<game::Level>>& levels = catalogue.levelsOf(mode.type)->items;
    const std::vector<fb::Ref<fb::GameObject>>& objects = manager.*mode.array;
    const std::string managerPath = manager.gameObject().path();
    const std::string cataloguePath = catalogue.gameObject().path();
    // Added before any entry is looked at, so the summary counts what the catalogue lists and not
    // what can be played.
    game.levels += static_cast<int>(levels.size());
    if (levels.size() != objects.size())
      out_.push_back(line(file_, managerPath, std::string("GameManager.") + mode.objects,
                          fmt::format("has {} where LevelsManager.{} has {}; catalogue entry i plays the level "
                                      "object at index i, so both lists need the same length",
                                      entries(objects.size()), mode.catalogue, entries(levels.size()))));
    // Each entry gets at most one line: the first test that fails reports it and moves on, which
    // also keeps it out of playable. With five entries and four objects, entries 0 to 3 are
    // checked in full and entry 4 stops at the bound below. Objects beyond the catalogue's end are
    // covered by the length line alone.
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const std::string entryField = fmt::format("LevelsManager.{}[{}]", mode.catalogue, i);
      if (!levels[i]) {
        out_.push_back(line(file_, cataloguePath, entryField,
                            "an empty entry leaves a gap in the mode's levels; give it a level or remove it"));
        continue;
      }
      if (i >= objects.size()) continue;  // the length line names it
      const fb::GameObject* levelObject = objects[i].get();
      const std::string objectField = fmt::format("GameManager.{}[{}]", mode.objects, i);
      if (!levelObject) {
        out_.push_back(line(file_, managerPath, objectField,
                            fmt::format("empty: {} has no level object, a gap in the mode's levels; name its level "
                                        "object (one with a LevelHandler)",
                                        entryField)));
        continue;
      }
      if (!levelObject->getComponent<game::LevelHandler>()) {
        out_.push_back(line(file_, managerPath, objectField,
                            fmt::format("'{}' has no LevelHandler, so {} has no tasks; name a level object that "
                                        "carries its LevelHandler",
                                        levelObject->path(), entryField)));
        continue;
      }
      // Level names count from 1 and fields from 0, so entry 0 of a mode is its level 1. Only
      // entries that passed the tests above get here, and the live checks start nothing else.
      game.playable.push_back({levelName(mode.type, static_cast<int>(i) + 1), entryField, cataloguePath});
    }
  }

  const std::string& file_;
  const std::vector<std::unique_ptr<fb::GameObject>>& roots_;
  Problems& out_;
};

/// Loads every file; the scenes that load are checked as they come.
std::optional<GameScene> checkFiles(const std::string& contentDir, CheckReport& report) {
  fb::EngineBackends devices;
  // Silent audio and scripted ads stand in for real devices, as this engine only loads content.
  devices.audio = std::make_unique<fb::SilentAudioDevice>();
  devices.ads = std::make_unique<fb::ScriptedAdsSdk>();
  fb::EngineConfig config;
  config.contentDir = contentDir;
  // The engine lives no longer than this function. GameScene holds copied strings and no pointers
  // to objects, so it can be returned after the engine is gone.
  fb::Engine engine(std::move(config), std::move(devices));
  fb::Content& content = engine.content();
  report.scenes = static_cast<int>(content.fileNames("scenes").size());
  report.templates = static_cast<int>(content.fileNames("templates").size());
  std::optional<GameScene> game;
  // Kept apart because the loader's errors arrive only when checkAll returns, while the scene
  // checks add theirs during the call. The report then lists the loader's errors first.
  Problems found;
  Problems loadErrors = content.checkAll([&](const std::string& file, const auto& roots) {
    SceneChecks(file, roots, found).run(game);
  });
  report.problems = std::move(loadErrors);
  report.problems.insert(report.problems.end(), found.begin(), found.end());
  if (game) report.levels = game->levels;
  return game;
}

/// Started in one level: once its sequencer runs, plans a walk from the level's spawn point into
/// each of its zones on the floor as the character sees it, and ends the run.
class ZoneReach final : public fb::RunObserver {
 public:
  ZoneReach(const std::string& file, Problems& out) : file_(file), out_(out) {}

  // Returning true lets the run go on, false ends it. While no level exists the first nine frames
  // return true and the tenth ends the run without a line from here. Once a level exists, a single
  // frame is enough for all its zones.
  bool afterFrame() override {
    const game::LevelHandler* level = game::LevelHandler::Instance.get();
    if (!level) return ++frames_ < kMostFramesToStart;
    const game::GameManager* manager = game::GameManager::Instance.get();
    // Each step allows for the one before being null, so a missing manager, a missing player and a
    // player without a controller all end in the same problem line.
    const fb::GameObject* player = manager ? manager->mainPlayer.get() : nullptr;
    const fb::CharacterController* character = player ? player->getComponent<fb::CharacterController>() : nullptr;
    if (!character) {
      out_.push_back(line(file_, manager ? manager->gameObject().path() : "GameManager", "GameManager.mainPlayer",
                          "no CharacterController on the player; name the walking character"));
      return false;
    }
    checkZones(*level, *character);
    return false;
  }

  // Unreachable zones are reported through out_ and leave the status alone, so checkReach can read
  // a nonzero status as a level that did not start.
  int exitStatus(int scriptStatus) override { return scriptStatus; }

 private:
  void checkZones(const game::LevelHandler& level, const fb::CharacterController& character) {
    const fb::GameObject* spawn = level.playerPosition.get();
    // A level without a playerPosition is judged from where the character stands. Only x and z are
    // used from here; planWalkInto takes the height from the character.
    const fb::Vec3 start = (spawn ? spawn->transform() : character.transform()).position();
    const fb::Vec2 from{start.x, start.z};
    forEachObject(level.gameObject(), [&](fb::GameObject& object) {
      const fb::BoxCollider* zone = object.getComponent<fb::BoxCollider>();
      // The cheap tests come first, since planWalkInto builds a grid and searches it anew for each
      // zone. Any way found will do; its points are not kept.
      if (!zone || !isZoneTag(object.tag()) || planWalkInto(character, from, *zone)) return;
      out_.push_back(line(file_, object.path(), "tag " + object.tag(),
                          fmt::format("the player cannot walk into this zone from the level's playerPosition "
                                      "({:.2f}, {:.2f}) around the floor's solid boxes; move the zone or clear a way to it",
                                      from.x, from.y)));
    });
  }

  static bool isZoneTag(const std::string& tag) {
    for (const char* zoneTag : kZoneTags)
      if (tag == zoneTag) return true;
    return false;
  }

  const std::string& file_;
  Problems& out_;
  int frames_ = 0;
};

/// A run of the game scene that only the checker looks into.
fb::HeadlessOptions probeRun(const fb::HeadlessOptions& run, const GameScene& game) {
  // Starts from the caller's options, so settings such as the content folder and the seed carry
  // over. The scene is replaced by the one the checks found, and trace, script and time limit are
  // cleared, since they belong to a run of the caller's own and would be shared by every probe.
  fb::HeadlessOptions options = run;
  options.scene = game.name;
  options.tracePath.clear();
  options.scriptPath.clear();
  options.seconds.reset();
  options.quiet = true;
  return options;
}

void checkReach(const fb::HeadlessOptions& run, const GameScene& game, const PlayableLevel& level, Problems& out) {
  fb::HeadlessOptions options = probeRun(run, game);
  startInLevel(level.name, options);
  // The observer keeps a reference to game.file and adds to out directly, so both must last until
  // runHeadless returns.
  options.observer = [&](fb::Engine&) { return std::make_unique<ZoneReach>(game.file, out); };
  if (fb::runHeadless(options) != 0)
    out.push_back(line(game.file, level.cataloguePath, level.catalogueField, "the level does not start (see above)"));
}

void checkBotTime(const fb::HeadlessOptions& run, const GameScene& game, const PlayableLevel& level, Problems& out) {
  int status = 0;
  const LevelResult result = playLevel(level.name, probeRun(run, game), status);
  if (result.won) return;
  // A lost level normally carries the step the bot was stuck at; an empty text is reported as a
  // run that was refused.
  const std::string why = result.stuck.empty() ? "the run was refused" : result.stuck;
  out.push_back(line(game.file, level.cataloguePath, level.catalogueField + ".levelTime",
                     fmt::format("{} s is not enough for the bot to win {} ({}); give the level more time or "
                                 "make the job winnable",
                                 result.limit, level.name, why)));
}

}  // namespace

// The stages run in order and their lines keep that order: loading and scene checks, then the
// reach of every playable level, then the bot's games. Problems from one stage do not stop the
// next; only a failed startup plan or the lack of a game scene ends the check early, with what was
// found so far.
CheckReport checkContent(const fb::HeadlessOptions& run, bool withBot) {
  CheckReport report;
  std::string error;
  // Only the content folder is taken from this plan; an error in planning becomes the report's
  // single problem.
  std::optional<fb::StartupPlan> plan = fb::planStartup(run, fb::ProgressOwner::Run, error);
  if (!plan) {
    report.problems.push_back(error);
    return report;
  }
  const std::optional<GameScene> game = checkFiles(plan->contentDir, report);
  if (!game) return report;
  fb::HeadlessOptions options = run;
  // Hands the folder the plan settled on to the live runs, so they play the same content that
  // checkFiles read.
  options.contentDir = plan->contentDir;
  for (const PlayableLevel& level : game->playable) checkReach(options, *game, level, report.problems);
  if (withBot)
    for (const PlayableLevel& level : game->playable) checkBotTime(options, *game, level, report.problems);
  return report;
}

int runCheck(const fb::HeadlessOptions& run, bool withBot) {
  const CheckReport report = checkContent(run, withBot);
  // The problems go to standard output and their count to standard error, so the list can be piped
  // on its own.
  for (const std::string& problem : report.problems) std::cout << problem << "\n";
  if (!report.problems.empty()) {
    std::cerr << fmt::format("fixbench: --check: {} problem{}\n", report.problems.size(),
                             report.problems.size() == 1 ? "" : "s");
    return 1;
  }
  std::cout << fmt::format("{} scenes, {} templates, {} levels: no problems\n", report.scenes, report.templates,
                           report.levels);
  return 0;
}

}  // namespace app
