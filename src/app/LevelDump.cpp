/*
 * Boots the game, lets it lay out one level and writes that level as JSON. RunLevelDump drives the
 * boot and the file; DumpLevel walks the pools and takes only active objects, then reads the
 * opponent and the offered cars from the active result platform. The small helpers turn engine
 * values into JSON and write null where an object is absent. The pools and the LevelData singleton
 * are read as they stand, so the dump has to come after a generation and before anything changes
 * them.
 */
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
#include "game/racing/CarBase.h"
#include "game/racing/CarSelector.h"
#include "game/racing/ResultPlatformController.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/state/LevelData.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/WorldText.h"

namespace app {
namespace {

using nlohmann::json;

// Rounded to a thousandth, so dumps compare across compilers and read well.
double Round(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
// Rounding is done in double because a float's own error would show in the text: 0.1f widens to
// 0.10000000149 and comes out as 0.1.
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
  // Reached only by a value outside the enumerators; the switch has no default case, so compilers
  // can warn when a new type is not handled.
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

// What a label shows; null where the object has no such label.
json Label(const gd::WorldText* label) { return label ? json(label->text) : json(nullptr); }

// The model copy the platform placed: its tier, number and name.
json Model(const game::RaceCarTemplate* copy) {
  // The three fields are written as null rather than left out, so a car entry has the same keys
  // with or without a model.
  if (!copy) return {{"tier", nullptr}, {"id", nullptr}, {"model", nullptr}};
  return {{"tier", game::ToString(copy->tierType)}, {"id", copy->id}, {"model", copy->name}};
}

// The opponent as the result platform shows it: the model parked in its race car, and the power on the last
// opponent stand (the one the platform lights).
json Opponent(const game::ResultPlatformController& platform) {
  // A copy counts as parked when its spawned car is active and is a direct child of the opponent's
  // car. If several match, the last one wins; if none does, Model writes nulls.
  const game::RaceCarTemplate* parked = nullptr;
  for (const auto& copy : platform.raceCarTemplates())
    if (copy->spawnedCar && platform.opponentCar && copy->spawnedCar->activeSelf() &&
        copy->spawnedCar->transform().parent() == platform.opponentCar->transform())
      parked = copy.get();
  json out = Model(parked);
  const gd::WorldText* power = nullptr;
  // There is no break, so a later opponent stand replaces an earlier one.
  for (const game::CarShowArea& area : platform.selectibleCarAreas)
    if (area.isOpponent) power = area.basePowerText;
  out["powerText"] = Label(power);
  return out;
}

// The first `count` stands on offer as they show their cars: the model on the stand, the ring's price and the
// stand's labels.
json CarsOnShow(const game::ResultPlatformController& platform, std::size_t count) {
  json cars = json::array();
  // Numbers only the stands on offer. With areas [car, opponent, car], the two cars get stands 0
  // and 1, and those are the indices passed to SelectableCar.
  int stand = 0;
  for (const game::CarShowArea& area : platform.selectibleCarAreas) {
    if (area.isOpponent) continue;
    // Tested after the opponent is skipped, so an opponent stand never uses up one of the `count`
    // places.
    if (cars.size() == count) break;
    const game::RaceCarTemplate* copy = platform.SelectableCar(stand);
    json car = Model(copy);
    car["stand"] = stand++;
    // The price is held by the CarSelector on the spawn point's parent. Each link may be missing,
    // and then the price is null while the rest of the entry is still written.
    gd::Transform* ring = area.spawnPoint ? area.spawnPoint->transform().parent() : nullptr;
    const game::CarSelector* selector = ring ? ring->gameObject()->GetComponent<game::CarSelector>() : nullptr;
    car["price"] = selector ? json(selector->requiredKeyCount) : json(nullptr);
    car["priceText"] = Label(area.priceText);
    car["powerText"] = Label(area.basePowerText);
    // Unlike the other fields, position is left out when the stand has no spawned car.
    if (copy && copy->spawnedCar) car["position"] = Vec(copy->spawnedCar->transform().position());
    cars.push_back(car);
  }
  return cars;
}

}  // namespace

json DumpLevel(const game::LevelGenerator& generator, game::LevelPoolManager& pool) {
  const game::LevelData& state = game::LevelData::Instance();
  // May be null. The level's record is then null, and the opponent and carsOnShow sections are
  // skipped further down.
  const game::LevelGenerationData* record = state.CurrentLevelGenerationData;
  json dump;
  json level{{"index", state.CurrentLevelIndex}, {"record", record ? json(record->file) : json(nullptr)}};
  // Without a current level, counter, length and difficulty are absent; index and record are still
  // there.
  if (const auto& current = generator.CurrentLevel()) {
    level["counter"] = current->LevelIndex;
    level["length"] = game::ToString(current->LevelLength);
    level["difficulty"] = game::ToString(current->LevelDifficulty);
  }
  dump["level"] = level;

  json platforms = json::array();
  // Filled by the loop below, which saves a second search. If more than one result platform is
  // active, the last in pool order is used.
  gd::Transform* resultPlatform = nullptr;
  for (const game::PlatformBase* p : pool.platformBases()) {
    // The pool also lists objects that are not in use; without this test they would appear in the
    // dump as part of the level.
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
    // Keys go to their own list with a position only, so the pickups total leaves them out: 5
    // active collectibles with 2 keys give pickups 3 and keys 2.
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

  json gates = json::array();
  for (const game::Gate* g : pool.gates()) {
    if (!g->Active()) continue;
    // Price and value are the gate's numbers, while the three text fields are what its labels
    // show, so a reader can compare the two.
    gates.push_back({{"cell", game::ToString(g->Cell())},
                     {"position", Vec(g->transform()->position())},
                     {"pieceType", game::ToString(g->CurrentCarPieceType())},
                     {"brand", game::ToString(g->PieceBrand())},
                     {"quality", game::ToString(g->PieceQuality())},
                     {"price", Round(g->Price())},
                     {"value", Round(g->Value())},
                     {"showDescription", g->showDescription},
                     {"priceText", Label(g->priceText)},
                     {"valueText", Label(g->valueText)},
                     {"descriptionText", Label(g->descriptionText)}});
  }
  dump["gates"] = gates;

  const game::ResultPlatformController* platform =
      resultPlatform ? resultPlatform->gameObject()->GetComponent<game::ResultPlatformController>() : nullptr;
  // Both are needed: the platform supplies the stands, and the record says how many of them this
  // level offers.
  if (record && platform) {
    dump["opponent"] = Opponent(*platform);
    dump["carsOnShow"] = CarsOnShow(*platform, record->selectableCarsInLevel.size());
  }

  // The four counts are the sizes of the lists above; the remaining totals come from LevelData.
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
  // The order matters: the short circuit keeps RunUntilFirstLevel from running on a game that
  // failed to boot.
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
  // Opened only once the dump is complete, so a failed boot leaves an existing file untouched.
  std::ofstream out(options.dumpLevel);
  out << dump.dump(1) << "\n";
  // A stream that failed to open ignores writes and stays failed, so this one test also covers a
  // path that cannot be opened.
  if (!out) {
    gd::Log::Error("geardash: cannot write the level dump to " + options.dumpLevel);
    return 1;
  }
  gd::Log::Message("geardash: level " + std::to_string(game::LevelData::Instance().CurrentLevelIndex) + " written to " +
                   options.dumpLevel);
  return 0;
}

}  // namespace app
