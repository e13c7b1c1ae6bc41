// The result platform's controller: lays out the level's cars during generation (the cars on offer on their stands
// behind the selector rings, and the opponent), parks the chosen model in the player's race car, asks the menus for
// the power animation, and starts the race on its fixed timeline: ON_RACE and car ON_START on both cars at once,
// car ON_MANUAL_RACE (player) and car ON_RACE (opponent) 3 s later. Its finish trigger decides the winner.
//
// Three static slots reach it: OnCarSelected (the rings), OnStartRaceEntered (the race start trigger, the
// tutorial) and OnRaceTutorialStep (the tutorial). The first platform enabled takes them and keeps them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/base/Hook.h"
#include "game/level/RaceCarTemplate.h"
#include "game/racing/CarShowArea.h"
#include "game/racing/OpponentCarVariant.h"
#include "game/racing/RaceStatus.h"
#include "game/state/CarComponents.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class BoxCollider;
class GameObject;
}  // namespace gd

namespace game {

class CarBase;
class CharacterBase;
class LevelPoolManager;

class ResultPlatformController : public gd::Component {
 public:
  // [SECTION] Static slots, emptied by ResetStatics().
  static inline Slot<int> OnCarSelected;    // SetPlayerCarAsSelected
  static inline Slot<> OnStartRaceEntered;  // StartRace
  static inline Slot<> OnRaceTutorialStep;  // SetCameraValues

  // [SECTION] Set-up: at creation (Init: the pools, the character, the channel, then both cars' Init).
  void Init();
  void InitCars();
  // Loads both race cars' values from the level record: the opponent's car values, the player's start values.
  void PrepareCars();

  // [SECTION] Level generation, called by the generator in this order.
  void DeactivateSpawnedRaceCars();
  void GenerateOpponentCar();
  void GenerateSelectableCars();
  // The variant mode (one stand per paint of the opponent's model); nothing in the game calls it.
  void GenerateOpponentVariants();

  void Awake() override;
  void OnEnable() override;

  // [SECTION] Authored fields.
  std::vector<CarShowArea> selectibleCarAreas;  // the stands on offer in order, and the opponent's stands
  std::vector<gd::GameObject*> opponentCarsSpawnPoints;
  CarBase* opponentCar = nullptr;
  CarBase* playerCar = nullptr;
  gd::BoxCollider* finishTrigger = nullptr;
  gd::GameObject* minZ = nullptr;  // z bounds of the free walk on the platform
  gd::GameObject* maxZ = nullptr;
  gd::GameObject* skyscrapers = nullptr;  // hidden while the player chooses

  // [SECTION] Read-outs.
  RaceStatus raceStatus() const { return _raceStatus; }
  bool IsSingleOpponentCar() const { return isSingleOpponentCar; }
  const std::vector<std::unique_ptr<RaceCarTemplate>>& raceCarTemplates() const { return _raceCarTemplates; }
  const std::vector<OpponentCarVariant>& opponentCarVariants() const { return _opponentCarVariants; }
  // The model copy on stand `index` (nullptr when there is none).
  RaceCarTemplate* SelectableCar(int index) const;
  const CarComponents& SelectedRaceCarComponents() const { return _selectedRaceCarComponents; }

 private:
  void SubscribeEvents();
  RaceCarTemplate* TakeCarCopy(TierType tier, int id);
  void SetPlayerCarAsSelected(int carID);
  void SetOpponentCarBySelectedPlayerCar(int id);
  void SetPowerIncrementAnimation();
  void StartRace();
  void SetCameraValues();
  void SetAdditionalPowerTexts();
  void ResetRaceCarPositions();
  void OnStart();
  void OnFinish();
  float CalculatePower(const CarComponents& components) const;
  bool HasRaceCars(const char* operation) const;

  CharacterBase* _mainCharacter = nullptr;
  LevelPoolManager* _levelPoolManager = nullptr;
  std::vector<std::unique_ptr<RaceCarTemplate>> _raceCarTemplates;
  gd::Vector3 _opponentCarPosition{-2, 0.56f, 23.04f};
  gd::Vector3 _playerCarPosition{2, 0.56f, 23.04f};
  std::map<int, std::pair<RaceCarTemplate*, CarComponents>> _selectableCarDictionary;
  CarComponents _selectedRaceCarComponents;
  std::vector<OpponentCarVariant> _opponentCarVariants;
  RaceStatus _raceStatus = RaceStatus::RACING;
  bool isSingleOpponentCar = false;
  bool _initialised = false;
};

}  // namespace game
