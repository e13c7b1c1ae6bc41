/*
 * Adds up the bonuses of one run in a single record. SetValueFromTemplate overwrites the record,
 * and after that each bought part goes through SetValueByCarPieceType to the setter for its type.
 * Despite their names the setters add to the record, so the template has to be applied before the
 * first part or it wipes out what was collected.
 */
#include "game/state/LevelCarBonuses.h"

#include <memory>

#include "game/base/GameStatics.h"
#include "platform/core/Log.h"

namespace game {
namespace {

std::unique_ptr<LevelCarSpecData> g_instance;
// Drops the object, so the next Instance() builds a zeroed one; a reference held across a reset
// dangles.
StaticReset g_reset{[] { g_instance.reset(); }};

}  // namespace

LevelCarSpecData& LevelCarSpecData::Instance() {
  if (!g_instance) {
    g_instance = std::make_unique<LevelCarSpecData>();
    g_instance->Init();
  }
  return *g_instance;
}

void LevelCarSpecData::Init() { _carComponents = game::CarComponents{}; }

void LevelCarSpecData::SetValueFromTemplate(const game::CarComponents& components) {
  // The whole record, transmission factor and nitrous included, comes from the template; nothing is shared.
  _carComponents = components;
}

void LevelCarSpecData::SetValueByCarPieceType(CarPieceType pieceType, float value) {
  switch (pieceType) {
    case CarPieceType::ENGINE:
      SetEnginePower(value);
      break;
    case CarPieceType::TRANSMISSION:
      SetTransmissionFactor(value);
      break;
    case CarPieceType::SPEED:
      // Changes no value; this type is only logged.
      gd::Log::Message("Speed type collected!");
      break;
    case CarPieceType::TURBO:
      SetTurbo(value);
      break;
    case CarPieceType::INTAKE:
      SetIntake(value);
      break;
    case CarPieceType::WEIGHT:
      SetWeight(value);
      break;
    case CarPieceType::TYRE:
      SetTyreQuality(value);
      break;
    case CarPieceType::NITROUS:
      // Each nitrous part adds a fixed 0.1 to the duration: two parts of 5 raise the factor by 10
      // and the duration by 0.2.
      SetNitrous(value, 0.1f);
      break;
  }
}

void LevelCarSpecData::SetEnginePower(float value) { _carComponents.enginePower += value; }
void LevelCarSpecData::SetTransmissionFactor(float value) { _carComponents.gearTransmissionFactor += value; }
void LevelCarSpecData::SetTurbo(float value) { _carComponents.turbo += value; }
void LevelCarSpecData::SetIntake(float value) { _carComponents.intake += value; }
void LevelCarSpecData::SetWeight(float value) { _carComponents.weight += value; }
void LevelCarSpecData::SetTyreQuality(float value) { _carComponents.tireQuality += value; }

void LevelCarSpecData::SetNitrous(float value, float seconds) {
  _carComponents.nitrous.factor += value;
  _carComponents.nitrous.durationInSeconds += seconds;
}

}  // namespace game
