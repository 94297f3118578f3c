#pragma once
// `--level MODE:N`: a run that starts in a level, for scripts and designers.
#include <string>
#include <vector>

#include "level_play/level_records.hpp"
#include "platform/headless/startup.hpp"

namespace app {

/// Makes the start-up play `value` ("pc:1", "laptop:1", "phone:1"; numbered from 1 as the level
/// select shows them): the first scene is the game scene unless --scene names another, and once
/// it has loaded the level is selected and its mode made current, as the level select would,
/// without writing anything to the store.
void startInLevel(const std::string& value, fb::StartupOptions& options);

/// Every level of the loaded catalogue as --level names it ("pc:1", "pc:2", ..., "phone:1"), in
/// the order the mode select shows the modes; empty without a catalogue.
std::vector<std::string> catalogueLevels();

/// Level `number` (from 1) of `type` as --level names it: "pc:1", "laptop:2", "phone:3".
std::string levelName(game::LevelType type, int number);

}  // namespace app
