// `geardash --headless --dump-level FILE`: the laid-out level as JSON, for checking content and the generator from
// outside the game. Format in docs/content.md ("Level dump").
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/CommandLine.h"

namespace game {
class LevelGenerator;
class LevelPoolManager;
}  // namespace game

namespace app {

// Everything the last generation handed out (platforms, pick-ups, keys, gates), the opponent and the cars on show
// as the result platform shows them, and the level state's totals. Call it right after a generation.
nlohmann::json DumpLevel(const game::LevelGenerator& generator, game::LevelPoolManager& pool);

// Boots the game headless (from `options`), lets it generate its first level, writes the dump to
// `options.dumpLevel` and returns the exit code: 0 written, 1 when the game could not start or the file could not
// be written.
int RunLevelDump(const AppOptions& options);

}  // namespace app
