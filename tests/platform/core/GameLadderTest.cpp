// The game's ladder (src/game/README.md): a file includes what stands on its rung or below, and every include that
// climbs is one of the few the game's design forces, listed below with the README's reason. Read from the sources,
// so a new climb fails here with its file and line; a listed climb that the code no longer makes fails too, so the
// table (and the README) shrink with the code.
// GCC 12 at -O1 with the sanitizers warns of an uninitialised std::function inside <regex>'s automaton (a false
// report from its own headers); the pragma must come before <functional> is first read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(GD_SOURCE_DIR) / "src/game";

// Rungs by folder, read from the bottom; the files below stand elsewhere than their folder.
const std::map<std::string, int> kFolderRungs = {
    {"base", 0}, {"state", 1}, {"level", 2}, {"runner", 3}, {"racing", 3},
    {"camera", 3}, {"services", 3}, {"ui", 4}, {"core", 4},
};
const std::map<std::string, int> kFileRungs = {
    // Composition: builds and starts everything.
    {"core/GameInstaller.h", 5}, {"core/GameInstaller.cpp", 5}, {"core/GameManager.h", 5},
    {"core/GameManager.cpp", 5}, {"core/GameComponents.h", 5}, {"core/GameComponents.cpp", 5},
    {"core/DiContainer.h", 5}, {"core/DiContainer.cpp", 5},
    // The character's headers hold the level channel and include only the plumbing (checked below), so any folder
    // may hold the character and reach the channel; their sources steer the rungs above and stand on rung 4.
    {"core/CharacterBase.h", 0}, {"core/PlayerCharacter.h", 0},
};

// The climbs the design forces: {from, to}.
const std::set<std::pair<std::string, std::string>> kAllowedClimbs = {
    // The records raise the header's hooks on every change.
    {"state/LevelData.cpp", "ui/ConstantMenuView.h"},
    {"state/PlayerData.cpp", "ui/ConstantMenuView.h"},
    // The configuration and the car values use the level enumerations: one content format.
    {"state/BrandImages.h", "level/LevelEnums.h"},
    {"state/GameConfig.h", "level/LevelEnums.h"},
    {"state/GameConfig.cpp", "level/LevelEnumNames.h"},
    {"state/LevelCarBonuses.h", "level/LevelEnums.h"},
    // The pools hand out pick-ups, gates and showroom stands; the catalogue loads their templates.
    {"level/AssetManager.h", "runner/CollectibleBase.h"},
    {"level/LevelPoolManager.h", "runner/CollectibleBase.h"},
    {"level/LevelPoolManager.h", "runner/Gate.h"},
    {"level/LevelPoolManager.h", "ui/ShowroomObject.h"},
    // A generation places pick-ups, lays out the result platform's cars, raises the splash's loading hook and
    // waits longer while the first benchmark runs.
    {"level/LevelGenerator.cpp", "runner/CollectibleBase.h"},
    {"level/LevelGenerator.cpp", "racing/ResultPlatformController.h"},
    {"level/LevelGenerator.cpp", "ui/SplashView.h"},
    {"level/LevelGenerator.h", "services/BenchmarkManager.h"},
    // The car-chosen hook (the power equaliser) belongs to the menus; a ring short of keys shows the alert.
    {"racing/ResultPlatformController.cpp", "ui/MenuManager.h"},
    {"racing/CarSelector.cpp", "ui/AlertMenuView.h"},
};

struct Include {
  std::string from, to;
  int line;
};

int Rung(const std::string& file) {
  if (auto it = kFileRungs.find(file); it != kFileRungs.end()) return it->second;
  auto folder = kFolderRungs.find(file.substr(0, file.find('/')));
  return folder == kFolderRungs.end() ? -1 : folder->second;
}

std::vector<Include> GameIncludes() {
  std::vector<Include> out;
  const std::regex include(R"re(^\s*#\s*include\s*"game/([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(kGame)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string from = fs::relative(entry.path(), kGame).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, include)) out.push_back({from, m[1], line});
    }
  }
  return out;
}

TEST(GameLadder, EveryIncludeStandsOnItsRungOrIsAListedClimb) {
  const std::vector<Include> includes = GameIncludes();
  ASSERT_GT(includes.size(), 300u) << "the game's sources should be found under " << kGame;
  std::vector<std::string> faults;
  std::set<std::pair<std::string, std::string>> climbs;
  for (const Include& i : includes) {
    const int from = Rung(i.from), to = Rung(i.to);
    if (from < 0) faults.push_back(i.from + " is in a folder the ladder does not name");
    if (from < 0 || to <= from) continue;
    climbs.insert({i.from, i.to});
    if (!kAllowedClimbs.count({i.from, i.to}))
      faults.push_back(i.from + ":" + std::to_string(i.line) + " includes game/" + i.to + ", which climbs from rung " +
                       std::to_string(from) + " to " + std::to_string(to));
  }
  for (const auto& [from, to] : kAllowedClimbs)
    if (!climbs.count({from, to})) faults.push_back(from + " no longer includes " + to + ": drop it from the table");
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    return "the game's ladder (src/game/README.md) is broken:" + all;
  }();
  EXPECT_LE(climbs.size(), 16u);
}

// The ladder itself names every game folder, and the README's table says what this test holds.
TEST(GameLadder, TheReadmeNamesEveryFolderOnItsRung) {
  std::ifstream in(kGame / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& entry : fs::directory_iterator(kGame)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    ASSERT_TRUE(kFolderRungs.count(folder)) << "src/game/" << folder << " has no rung";
    const std::regex row("\\|\\s*" + std::to_string(kFolderRungs.at(folder)) + "\\s*\\|[^\\n]*`" + folder + "/`");
    EXPECT_TRUE(std::regex_search(readme, row)) << "the README's ladder puts `" << folder << "/` on another rung";
  }
  for (const auto& [from, to] : kAllowedClimbs)
    EXPECT_NE(readme.find('`' + to.substr(0, to.rfind('.'))), std::string::npos)
        << "the README's table of climbs does not name " << to << ", which " << from << " includes";
}

}  // namespace
