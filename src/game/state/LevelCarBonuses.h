// LevelCarSpecData: the car values collected during the current level, percentages that the parts bought at gates
// add to the chosen car when the race starts. Reset from the level's authored empty values on every start of a run.
#pragma once

#include "game/level/LevelEnums.h"
#include "game/state/CarComponents.h"

namespace game {

class LevelCarSpecData {
 public:
  // The single object, created (and initialised) on first access.
  static LevelCarSpecData& Instance();

  // A fresh, all-zero collected record.
  void Init();
  // Starts the collected record over from an authored record. The collected record is a copy: parts bought later
  // never reach the template, and the transmission bonus of an earlier level does not carry over.
  void SetValueFromTemplate(const game::CarComponents& components);
  // Adds a bought part's percentage to the value its type raises.
  void SetValueByCarPieceType(CarPieceType pieceType, float value);

  // Single additions; none clamps.
  void SetEnginePower(float value);
  void SetTransmissionFactor(float value);
  void SetTurbo(float value);
  void SetIntake(float value);
  void SetWeight(float value);
  void SetTyreQuality(float value);
  void SetNitrous(float value, float seconds);

  // The collected record.
  const game::CarComponents& CarComponents() const { return _carComponents; }

 private:
  game::CarComponents _carComponents;
};

}  // namespace game
