/*
 * Runs a content folder through the loaders and collects each complaint as a line of text in one
 * list. CheckContent makes a temporary resource loader the current one, loads the files, reads the
 * configuration and builds the catalogue, then runs the checks that compare several files. Those
 * checks share a Checker that appends to CheckContent's own list, so reports come in the order of
 * the steps. The configuration has to be read before the level checks, which take the brand logos
 * from it. At the end repeated lines are dropped and the earlier loader is put back.
 * RunContentCheck prints the result and turns it into an exit code.
 */
#include "app/ContentCheck.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/level/AssetManager.h"
#include "game/level/LevelEnumNames.h"
#include "game/state/GameConfig.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/Prefab.h"

namespace app {
namespace {

using game::AssetManager;

// Holds references only, so the loader and the list must outlive it; CheckContent keeps all three
// as locals.
struct Checker {
  gd::Resources& resources;
  std::vector<std::string>& problems;

  void Add(const std::string& file, const std::string& field, const std::string& what) {
    problems.push_back(file + ": " + field + ": " + what);
  }
  std::string Folder(const char* folder) const { return (resources.resourceRoot() / folder).string(); }
};

// The configuration, read into a fresh object so its problems come back here instead of the log.
void CheckConfig(Checker& c, game::GameConfig& config) {
  gd::ContentErrors errors;
  std::shared_ptr<const nlohmann::json> doc = c.resources.LoadJson("Config", &errors);
  std::string file = (c.resources.resourceRoot() / "Config.json").string();
  // The loader's own messages go in first, then a line naming the asset, so a null document is
  // reported even if the loader gave no reason. On this path and the next, config keeps its
  // defaults and CheckLevels still runs with them.
  if (!doc) {
    c.problems.insert(c.problems.end(), errors.messages.begin(), errors.messages.end());
    c.Add(file, "$", "the configuration asset \"Config\" is missing or unreadable");
    return;
  }
  if (!doc->is_object()) {
    c.Add(file, "$", "expected a JSON object");
    return;
  }
  gd::FieldReader fields(*doc, file, "$", errors);
  config.Read(fields);
  c.problems.insert(c.problems.end(), errors.messages.begin(), errors.messages.end());
}

// A template for every kind that generation copies, and a record for the first level.
void CheckKinds(Checker& c, const AssetManager& catalogue) {
  // Each type is paired with the component that a template's root must carry to count as that
  // type, so the message can say what to add.
  for (auto [type, component] :
       {std::pair{game::PlatformType::CLASSIC, "PlatformBase"}, std::pair{game::PlatformType::FINISH, "EndPlatform"},
        std::pair{game::PlatformType::RESULT, "ResultPlatform"}})
    if (!catalogue.GetPlatform(type))
      c.Add(c.Folder(AssetManager::PLATFORM_PATH), "templates",
            std::string("no template for the platform type ") +
                (type == game::PlatformType::CLASSIC  ? "CLASSIC"
                 : type == game::PlatformType::FINISH ? "FINISH"
                                                      : "RESULT") +
                " (a root carrying " + component + ")");
  for (auto [type, name] : {std::pair{game::CollectibleType::NUTRITIVE, "NutritiveCollectible"},
                            std::pair{game::CollectibleType::REDUCTIVE, "ReductiveCollectible"},
                            std::pair{game::CollectibleType::KEY, "KeyCollectible"}})
    if (!catalogue.GetCollectible(type))
      c.Add(c.Folder(AssetManager::COLLECTIBLE_PATH), "templates",
            std::string("no pick-up template whose root carries ") + name);
  if (!catalogue.GetGate())
    c.Add(c.Folder(AssetManager::GATE_PATH), "templates", "no gate template (a root carrying Gate)");
  if (!catalogue.GetLevelGenerationData(0))
    c.Add(c.Folder(AssetManager::LEVEL_GENERATION_DATA_PATH), "index", "no level record with index 0");
}

// The ids of the first catalogue, as CarData::GenerateInfos numbers them, so a look-up by (tier, id) finds the
// model the list shows.
void CheckCatalogueNumbering(Checker& c, const AssetManager& catalogue) {
  const std::vector<game::RaceCarTemplate>* cars = catalogue.raceCars();
  if (!cars) return;  // already reported by the catalogue
  // GenerateInfos renumbers a copy, so the catalogue keeps its ids as read and the two lists can
  // be compared entry by entry. If entry 3 has id 5 and the numbering yields 0, the report says it
  // "is 5 but numbering within the tier gives 0".
  game::CarData numbered{*cars};
  numbered.GenerateInfos();
  std::string file = c.Folder(AssetManager::CAR_DATA_PATH);
  for (std::size_t i = 0; i < cars->size(); ++i) {
    const game::RaceCarTemplate& car = (*cars)[i];
    if (car.id != numbered.RaceCarTemplates[i].id)
      c.Add(file, "$.RaceCarTemplates[" + std::to_string(i) + "].id",
            "is " + std::to_string(car.id) + " but numbering within the tier gives " +
                std::to_string(numbered.RaceCarTemplates[i].id) + " (keep the list sorted by tier)");
  }
}

// Stands on offer in the result platform template: the show areas that are not the opponent's.
int StandsOnOffer(const AssetManager& catalogue) {
  const gd::Prefab* result = catalogue.GetPlatform(game::PlatformType::RESULT);
  const nlohmann::json* fields = result ? result->RootComponentFields("ResultPlatformController") : nullptr;
  // A missing template, component or array counts as no stands. That switches off the car count
  // check in CheckLevels, since no list is shorter than 0.
  if (!fields || !fields->contains("selectibleCarAreas") || !(*fields)["selectibleCarAreas"].is_array()) return 0;
  int count = 0;
  // An area without an isOpponent field counts as on offer. Three areas with one marked as the
  // opponent's give 2.
  for (const nlohmann::json& area : (*fields)["selectibleCarAreas"])
    if (area.is_object() && !area.value("isOpponent", false)) ++count;
  return count;
}

// Serves both the opponent's car and the selectable ones; field is the JSON path that opens the
// message. The model look-up and the gear check are independent, so one car can add two lines.
void CheckCar(Checker& c, const AssetManager& catalogue, const std::string& file, const std::string& field,
              const game::CarSelection& car) {
  // Without a usable catalogue every look-up fails; the catalogue's own problem says why.
  if (catalogue.raceCars() && !catalogue.GetRaceCarTemplate(car.carTier, car.carID))
    c.Add(file, field,
          "no car model of tier " + game::ToString(car.carTier) + " with id " + std::to_string(car.carID) +
              " in the car catalogue");
  const game::CarComponents& values = car.carSpecs;
  // The sizes must match, so testing one list for emptiness is enough: 0 and 0 fails the first
  // half, 5 and 4 the second, and 5 and 5 passes.
  if (values.gearTransmissionTimes.empty() || values.gearTransmissionTimes.size() != values.speedRatioByGear.size())
    c.Add(file, field + ".carSpecs",
          "gearTransmissionTimes and speedRatioByGear need the same number of gears, at least one (" +
              std::to_string(values.gearTransmissionTimes.size()) + " and " +
              std::to_string(values.speedRatioByGear.size()) + ")");
}

void CheckLevels(Checker& c, const AssetManager& catalogue, const game::GameConfig& config) {
  std::set<game::PieceBrand> logos;
  // A brand has a logo only if the sprite's JSON file exists on disk. An entry with a misspelt
  // Logo is therefore reported at the gates that use its brand, not at the entry itself.
  for (const game::BrandImages& image : config.BrandImagesList)
    if (std::filesystem::is_regular_file(c.resources.resourceRoot() / "Sprites" / (image.Logo + ".json")))
      logos.insert(image.Brand);
  int stands = StandsOnOffer(catalogue);
  std::map<int, std::string> seen;
  for (const auto& record : catalogue.levelGenerationDatas()) {
    const std::string& file = record->file;
    // emplace leaves the stored entry alone when the index is taken, so a third file with index 4
    // is still reported against the first one.
    if (auto [it, fresh] = seen.emplace(record->index, file); !fresh)
      c.Add(file, "$.index",
            "index " + std::to_string(record->index) + " is also used by " + it->second +
                "; only the first is ever played");
    CheckCar(c, catalogue, file, "$.opponentCar", record->opponentCar);
    for (std::size_t i = 0; i < record->selectableCarsInLevel.size(); ++i)
      CheckCar(c, catalogue, file, "$.selectableCarsInLevel[" + std::to_string(i) + "]",
               record->selectableCarsInLevel[i]);
    // Spare cars are fine, too few are not: with 2 stands, a record with 1 car is reported and one
    // with 3 passes.
    if (static_cast<int>(record->selectableCarsInLevel.size()) < stands)
      c.Add(file, "$.selectableCarsInLevel",
            std::to_string(record->selectableCarsInLevel.size()) + " cars for the result platform's " +
                std::to_string(stands) + " stands on offer");
    for (std::size_t s = 0; s < record->levelSections.size(); ++s) {
      const game::LevelSection& section = record->levelSections[s];
      std::string where = "$.levelSections[" + std::to_string(s) + "]";
      if (section.patternType == game::CollectiblePatternType::RECTANGLE && section.patternArgs.size() < 2)
        c.Add(file, where + ".patternArgs", "RECTANGLE needs two values: row count and column count");
      for (std::size_t g = 0; g < section.gateDatas.size(); ++g) {
        const game::GateData& gate = section.gateDatas[g];
        std::string at = where + ".gateDatas[" + std::to_string(g) + "]";
        // Compared as plain integers, because an enum variable can hold a number that has no
        // enumerator. Cells run from 0 to 8 and part kinds from 0 to 7, so 8 is a valid cell but
        // not a valid kind.
        int cell = static_cast<int>(gate.positionInSection);
        int kind = static_cast<int>(gate.pieceType);
        if (cell < 0 || cell > 8) c.Add(file, at + ".positionInSection", "not one of the nine cells");
        if (kind < 0 || kind > 7) c.Add(file, at + ".pieceType", "not one of the eight part kinds");
        if (!logos.count(gate.brand))
          c.Add(file, at + ".brand",
                "no logo for " + game::ToString(gate.brand) +
                    ": add it to BrandImagesList in Config.json with a sprite under Resources/Sprites/");
      }
    }
  }
}

}  // namespace

// Swaps the current loader and resets the game's statics, so it must not be called while a game is
// running in the same process.
std::vector<std::string> CheckContent(const std::string& assetsDir) {
  std::vector<std::string> problems;
  // Returns before any global state is touched, so this path has nothing to restore.
  if (!std::filesystem::is_directory(std::filesystem::path(assetsDir) / "Resources")) {
    problems.push_back(assetsDir + ": Resources: the content folder has no Resources folder");
    return problems;
  }
  game::ResetStatics();
  gd::MaterialLibrary::Instance().Clear();
  // Registration comes before loading, because templates and the scene are checked against the
  // registered component types.
  game::RegisterGameComponents(gd::ComponentRegistry::Instance());
  gd::Resources resources(assetsDir);
  // The new loader is a local object, so the current pointer has to be put back before returning
  // or it would dangle. previous is null when no loader was set.
  gd::Resources* previous = gd::Resources::HasCurrent() ? &gd::Resources::Current() : nullptr;
  gd::Resources::SetCurrent(&resources);
  Checker c{resources, problems};

  // Every file once: syntax, component types and fields, references, nested templates.
  gd::ContentErrors errors;
  resources.LoadTemplates("", &errors);
  resources.LoadAllJson("", &errors);
  if (std::filesystem::is_regular_file(std::filesystem::path(assetsDir) / "Scenes" / "Main.scene.json"))
    resources.LoadScene("Main", &errors);
  problems.insert(problems.end(), errors.messages.begin(), errors.messages.end());

  game::GameConfig config;
  CheckConfig(c, config);

  // The catalogue logs what it rejects; here those lines are the report instead.
  gd::LogLevel printLevel = gd::Log::PrintLevel();
  // Only the catalogue's construction is silenced. The level is restored right after it, so the
  // checks that follow log as usual, and the rejected entries are taken from errors() instead.
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  {
    // The inner scope destroys the catalogue while the loader it was built on is still the current
    // one.
    AssetManager catalogue(resources);
    gd::Log::SetPrintLevel(printLevel);
    problems.insert(problems.end(), catalogue.errors().messages.begin(), catalogue.errors().messages.end());
    CheckKinds(c, catalogue);
    CheckCatalogueNumbering(c, catalogue);
    CheckLevels(c, catalogue, config);
  }
  gd::Log::SetPrintLevel(printLevel);

  // A file that fails to load is reported by every loader that reads it; once is enough.
  std::set<std::string> unique;
  std::vector<std::string> out;
  // The set stores its own copy before the string is moved out, so the first occurrence keeps its
  // place in the report.
  for (std::string& p : problems)
    if (unique.insert(p).second) out.push_back(std::move(p));
  gd::Resources::SetCurrent(previous);
  game::ResetStatics();
  return out;
}

int RunContentCheck(const AppOptions& options) {
  std::string assets = ResolveAssetsDir(options);
  std::vector<std::string> problems = CheckContent(assets);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("geardash: content in %s is usable\n", assets.c_str());
    return 0;
  }
  std::printf("geardash: %zu content problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
              assets.c_str());
  return 1;
}

}  // namespace app
