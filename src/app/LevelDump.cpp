#include "app/LevelDump.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/GameBoot.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelPoolManager.h"
#include "game/level/PlatformBase.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/state/LevelData.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace app {
namespace {

using nlohmann::json;

// Rounded to a thousandth, so dumps compare across compilers and read well.
double Round(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
json Vec(gd::Vector3 v) { return json::array({Round(v.x), Round(v.y), Round(v.z)}); }

const char* PlatformName(game::PlatformType type) {
  switch (type) {
    case game::PlatformType::CLASSIC:
      return "CLASSIC";
    case game::PlatformType::FINISH:
      return "FINISH";
    case game::PlatformType::RESULT:
      return "RESULT";
  }
  return "?";
}

const char* CollectibleName(game::CollectibleType type) {
  switch (type) {
    case game::CollectibleType::NUTRITIVE:
      return "NUTRITIVE";
    case game::CollectibleType::REDUCTIVE:
      return "REDUCTIVE";
    case game::CollectibleType::KEY:
      return "KEY";
  }
  return "?";
}

// What the result platform shows for a car: its power, truncated and times three, and its price.
json Car(game::LevelPoolManager& pool, const game::CarSelection& car, bool withPrice) {
  json out{{"tier", game::ToString(car.carTier)}, {"id", car.carID}};
  const game::RaceCarTemplate* model = pool.GetAvailableRaceCarTemplate(car.carTier, car.carID);
  out["model"] = model ? json(model->name) : json(nullptr);
  out["powerText"] = std::to_string(static_cast<int>(car.CalculatePower()) * 3);
  if (withPrice) {
    out["price"] = car.price;
    out["priceText"] = car.price <= 0 ? std::string("FREE") : std::to_string(car.price) + "\nKEYS";
  }
  return out;
}

}  // namespace

json DumpLevel(const game::LevelGenerator& generator, game::LevelPoolManager& pool) {
  const game::LevelData& state = game::LevelData::Instance();
  const game::LevelGenerationData* record = state.CurrentLevelGenerationData;
  json dump;
  json level{{"index", state.CurrentLevelIndex}, {"record", record ? json(record->file) : json(nullptr)}};
  if (const auto& current = generator.CurrentLevel()) {
    level["counter"] = current->LevelIndex;
    level["length"] = game::ToString(current->LevelLength);
    level["difficulty"] = game::ToString(current->LevelDifficulty);
  }
  dump["level"] = level;

  json platforms = json::array();
  gd::Transform* resultPlatform = nullptr;
  for (const game::PlatformBase* p : pool.platformBases()) {
    if (!p->Active()) continue;
    platforms.push_back({{"type", PlatformName(p->PlatformType())},
                         {"centre", Vec(p->transform()->position())},
                         {"scale", Vec(p->transform()->localScale())}});
    if (p->PlatformType() == game::PlatformType::RESULT) resultPlatform = p->transform();
  }
  dump["platforms"] = platforms;

  json pickups = json::array();
  json keys = json::array();
  for (const game::CollectibleBase* c : pool.collectibleBases()) {
    if (!c->Active()) continue;
    if (c->CollectibleType() == game::CollectibleType::KEY) {
      keys.push_back({{"position", Vec(c->transform()->position())}});
      continue;
    }
    pickups.push_back({{"kind", CollectibleName(c->CollectibleType())},
                       {"position", Vec(c->transform()->position())},
                       {"value", c->Value()}});
  }
  dump["pickups"] = pickups;
  dump["keys"] = keys;

  // Gates are handed out in record order (first idle in list order), so the n-th active gate is the n-th gate of
  // the record, which names its cell.
  std::vector<const game::GateData*> authored;
  if (record)
    for (const game::LevelSection& section : record->levelSections)
      for (const game::GateData& g : section.gateDatas) authored.push_back(&g);
  json gates = json::array();
  std::size_t n = 0;
  for (const game::Gate* g : pool.gates()) {
    if (!g->Active()) continue;
    json gate{{"position", Vec(g->transform()->position())},
              {"pieceType", game::ToString(g->CurrentCarPieceType())},
              {"brand", game::ToString(g->PieceBrand())},
              {"quality", game::ToString(g->PieceQuality())},
              {"price", Round(g->Price())},
              {"value", Round(g->Value())},
              {"showDescription", g->showDescription},
              {"priceText", game::Gate::PriceLabel(g->Price())},
              {"valueText", game::Gate::ValueLabel(g->Value())},
              {"descriptionText", g->showDescription ? "PERFORMANCE" : ""}};
    if (n < authored.size()) gate["cell"] = game::ToString(authored[n]->positionInSection);
    ++n;
    gates.push_back(gate);
  }
  dump["gates"] = gates;

  if (record) {
    dump["opponent"] = Car(pool, record->opponentCar, false);
    json cars = json::array();
    for (std::size_t i = 0; i < record->selectableCarsInLevel.size(); ++i) {
      json car = Car(pool, record->selectableCarsInLevel[i], true);
      car["stand"] = i;
      std::string spawn = "SelectionAreas/SelectionArea" + std::to_string(i) + "/PurchaseArea/Ring/SpawnPoint";
      if (gd::Transform* point = resultPlatform ? resultPlatform->Find(spawn) : nullptr)
        car["position"] = Vec(point->position());
      cars.push_back(car);
    }
    dump["carsOnShow"] = cars;
  }

  dump["totals"] = {{"platforms", platforms.size()},
                    {"pickups", pickups.size()},
                    {"keys", keys.size()},
                    {"gates", gates.size()},
                    {"totalPowerThatCanBeCollected", state.TotalPowerThatCanBeCollected},
                    {"balance", state.Balance()},
                    {"levelBalance", state.LevelBalance()},
                    {"collectedPower", state.CollectedPower()},
                    {"parkingLotAreaPosition", Vec(state.parkingLotAreaPosition)}};
  return dump;
}

int RunLevelDump(const AppOptions& options) {
  GameBoot game(BootOptionsFrom(options));
  if (!game.Boot() || !game.RunUntilFirstLevel()) {
    gd::Log::Error("geardash: no level was generated; nothing was written to " + options.dumpLevel);
    return 1;
  }
  game::LevelGenerator* generator = game.levelGenerator();
  game::LevelPoolManager* pool = game.levelPoolManager();
  if (!generator || !pool) {
    gd::Log::Error("geardash: the scene has no level generator or pool manager; nothing was written");
    return 1;
  }
  json dump = DumpLevel(*generator, *pool);
  std::ofstream out(options.dumpLevel);
  out << dump.dump(1) << "\n";
  if (!out) {
    gd::Log::Error("geardash: cannot write the level dump to " + options.dumpLevel);
    return 1;
  }
  gd::Log::Message("geardash: level " + std::to_string(game::LevelData::Instance().CurrentLevelIndex) + " written to " +
                   options.dumpLevel);
  return 0;
}

}  // namespace app
