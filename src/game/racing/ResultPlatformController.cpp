/*
 * Carries a level from its layout to the end of its race. Generation takes model copies from a
 * reusable list, places them on the stands and files those on offer in a dictionary by stand
 * index; a choice looks its copy up there, hangs it under the player's race car and keeps its
 * values for the start. StartRace is guarded by two pieces of state, the IsCarSelected flag in
 * LevelData and _raceStatus, so several callers may ask for the race and one request gets through.
 * GenerateSelectableCars has to run before each race, as it is what sets _raceStatus back to
 * NOT_RACING.
 */
#include "game/racing/ResultPlatformController.h"

#include <charconv>
#include <cmath>
#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/camera/CameraFollow.h"
#include "game/core/CharacterBase.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelEnumNames.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/Car.h"
#include "game/racing/CarBase.h"
#include "game/racing/CarSelector.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AudioManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/MenuManager.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/WorldText.h"

namespace game {

namespace {

// The power shown on a stand: the whole part of the power sum, times 3.
std::string ShownPower(float power) {
  // The bound keeps the tripled value inside an int: 7e8 * 3 is 2.1e9, just under the limit of
  // 2147483647. NaN and infinity are turned away too, since converting them to int is undefined.
  // The fraction is cut before the multiplication, so 12.9 shows as 12 * 3 = 36 and not 38.
  if (!std::isfinite(power) || std::fabs(power) > 7e8f) return "0";
  return std::to_string(static_cast<int>(std::trunc(power)) * 3);
}

// A float in its shortest decimal form ("12.5", "12").
std::string FloatText(float value) {
  char buffer[32];
  // Unlike the printf family, to_chars ignores the locale, so the decimal sign is a point
  // everywhere. It writes no terminating zero, which is why the string is built from the two
  // pointers.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Gives the loaded level record, or logs the calling method's name and returns nullptr. Callers
// have to test the result; what they did before the call, such as hiding or clearing things, stays
// done.
const LevelGenerationData* CurrentLevel(const char* operation) {
  const LevelGenerationData* data = LevelData::Instance().CurrentLevelGenerationData;
  if (!data)
    gd::Log::Error(std::string("ResultPlatformController.") + operation +
                   ": no level record is loaded; generate a level first");
  return data;
}

}  // namespace

// [SECTION] creation and events

void ResultPlatformController::Awake() { Init(); }

void ResultPlatformController::OnEnable() {
  // Each slot is tested on its own, so enabling the platform again leaves a filled slot alone and
  // fills one that has been emptied since.
  if (!OnCarSelected) OnCarSelected.Set(this, [this](int id) { SetPlayerCarAsSelected(id); });
  if (!OnStartRaceEntered) OnStartRaceEntered.Set(this, [this] { StartRace(); });
  if (!OnRaceTutorialStep) OnRaceTutorialStep.Set(this, [this] { SetCameraValues(); });
}

void ResultPlatformController::Init() {
  // The flag is set before any work, so a second call returns at once. Without it the three event
  // handlers would be subscribed again and run twice for each event.
  if (_initialised) return;
  _initialised = true;
  gd::Scene& scene = gameObject()->scene();
  _levelPoolManager = scene.FindObjectOfType<LevelPoolManager>(true);
  _mainCharacter = scene.FindObjectOfType<CharacterBase>(true);
  SubscribeEvents();
  InitCars();
}

void ResultPlatformController::SubscribeEvents() {
  // The platform still lays out cars and can still race without a character, as the other uses of
  // _mainCharacter test it. What is lost is OnStart, OnFinish and the added power texts, which are
  // reached through these subscriptions.
  if (!_mainCharacter) {
    gd::Log::Error("ResultPlatformController: no character in the scene; the platform hears no level events");
    return;
  }
  CharacterEventManager* events = _mainCharacter->GetEventManager();
  events->SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] { OnFinish(); });
  events->SubscribeEvent(CharacterEventType::ON_START, [this] { OnStart(); });
  events->SubscribeEvent(CharacterEventType::ON_LEVEL_END, [this] { SetAdditionalPowerTexts(); });
}

void ResultPlatformController::InitCars() {
  if (opponentCar) opponentCar->Init();
  if (playerCar) playerCar->Init();
}

bool ResultPlatformController::HasRaceCars(const char* operation) const {
  // Both cars are required together, because the race methods use the two without further null
  // tests once this has passed.
  if (opponentCar && playerCar) return true;
  gd::Log::Error(std::string("ResultPlatformController.") + operation + ": set \"opponentCar\" and \"playerCar\" on " +
                 gameObject()->name() + " to its two race cars");
  return false;
}

// [SECTION] car model copies

RaceCarTemplate* ResultPlatformController::TakeCarCopy(TierType tier, int id) {
  // A copy counts as free while its object is inactive. A caller therefore has to activate the
  // copy it gets before asking for the same model again, or it receives the same copy twice. If
  // the opponent and one stand use the same model, the opponent's active copy is passed over and a
  // second one is made.
  for (const std::unique_ptr<RaceCarTemplate>& car : _raceCarTemplates)
    if (car->tierType == tier && car->id == id && car->spawnedCar && !car->spawnedCar->activeSelf()) return car.get();
  const RaceCarTemplate* model = _levelPoolManager ? _levelPoolManager->GetAvailableRaceCarTemplate(tier, id) : nullptr;
  if (!model || !model->modelTemplate) {
    if (!_levelPoolManager)
      gd::Log::Error("ResultPlatformController: no LevelPoolManager in the scene to take cars from");
    return nullptr;  // the pools have named the missing model
  }
  // The pool's record is copied field by field into a new one, so that each copy has its own
  // spawnedCar and the same model can stand in several places at once.
  auto car = std::make_unique<RaceCarTemplate>();
  car->id = model->id;
  car->tierType = model->tierType;
  car->name = model->name;
  car->modelTemplate = model->modelTemplate;
  car->spawnedCar = gd::Instantiate(model->modelTemplate, transform());
  if (!car->spawnedCar) return nullptr;
  // The list holds pointers to the records, so the raw pointer returned here, and those kept in
  // _selectableCarDictionary, stay valid when the list grows. Records are not removed from it;
  // they are used again in later levels.
  _raceCarTemplates.push_back(std::move(car));
  return _raceCarTemplates.back().get();
}

RaceCarTemplate* ResultPlatformController::SelectableCar(int index) const {
  auto it = _selectableCarDictionary.find(index);
  return it == _selectableCarDictionary.end() ? nullptr : it->second.first;
}

// [SECTION] level generation

void ResultPlatformController::DeactivateSpawnedRaceCars() {
  // Hiding the copies is also what frees them for TakeCarCopy. If generation ran without this
  // step, the last level's cars would stay in view and count as taken, and new copies would be
  // made beside them.
  for (const std::unique_ptr<RaceCarTemplate>& car : _raceCarTemplates)
    if (car->spawnedCar) car->spawnedCar->SetActive(false);
}

void ResultPlatformController::GenerateOpponentCar() {
  // Tells SetPlayerCarAsSelected to leave the opponent as it is placed here, whichever car the
  // player chooses.
  isSingleOpponentCar = true;
  // This comes before the copy is placed, because the copy takes the opponent car's current
  // position; otherwise it would be put where that car ended its last race.
  ResetRaceCarPositions();
  const LevelGenerationData* level = CurrentLevel("GenerateOpponentCar");
  if (!level) return;
  const CarSelection& d = level->opponentCar;
  if (opponentCar) {
    if (RaceCarTemplate* copy = TakeCarCopy(d.carTier, d.carID)) {
      gd::Transform& t = copy->spawnedCar->transform();
      copy->spawnedCar->SetActive(true);
      t.SetPosition(opponentCar->transform()->position());
      t.SetLocalEulerAngles({0, 0, 0});
      t.SetParent(opponentCar->transform(), true);
    }
  } else {
    // Called for its error message alone. The method goes on, so the opponent's power is still
    // shown without a race car.
    HasRaceCars("GenerateOpponentCar");
  }
  // The panel is two levels above the power text. All opponent panels are hidden first and then
  // only that of the last opponent stand is shown: with three such stands, the third one's. If
  // that last stand has no power text, none is shown.
  CarShowArea* last = nullptr;
  for (CarShowArea& area : selectibleCarAreas) {
    if (!area.isOpponent) continue;
    last = &area;
    if (gd::Transform* display = area.basePowerText ? area.basePowerText->transform()->parent() : nullptr)
      if (display->parent()) display->parent()->gameObject()->SetActive(false);
  }
  if (last && last->basePowerText) {
    if (gd::Transform* panel = last->basePowerText->transform()->parent())
      if (panel->parent()) panel->parent()->gameObject()->SetActive(true);
    last->basePowerText->text = ShownPower(d.CalculatePower());
  }
}

void ResultPlatformController::GenerateSelectableCars() {
  if (skyscrapers) skyscrapers->SetActive(false);
  // Opens the gate in StartRace. The field starts as RACING, so no race can begin before a level's
  // cars have been laid out.
  _raceStatus = RaceStatus::NOT_RACING;
  // Cleared before the level is checked, so that without a level record a choice finds no car,
  // rather than one from the level before.
  _selectableCarDictionary.clear();
  const LevelGenerationData* level = CurrentLevel("GenerateSelectableCars");
  if (!level) return;
  int i = 0;
  for (CarShowArea& area : selectibleCarAreas) {
    if (area.isOpponent) continue;
    // Opponent stands are passed over without using up a number. For the stands opponent, offer,
    // offer the second gets 0 and the third 1. This index picks the car from the level record and
    // is the key a ring's id is looked up by.
    const int index = i++;
    if (index >= static_cast<int>(level->selectableCarsInLevel.size())) {
      gd::Log::Error(level->file + ": $.selectableCarsInLevel: no car for stand " + std::to_string(index) +
                     " of the result platform (" + std::to_string(level->selectableCarsInLevel.size()) +
                     " cars listed)");
      // Any further stand on offer would have a higher index still, so the loop ends after one
      // message.
      break;
    }
    const CarSelection& s = level->selectableCarsInLevel[index];
    RaceCarTemplate* copy = TakeCarCopy(s.carTier, s.carID);
    // Without a copy the stand still gets its price and power below, but no dictionary entry, so
    // choosing it ends in an error and changes nothing.
    if (copy) {
      _selectableCarDictionary[index] = {copy, s.carSpecs};
      copy->spawnedCar->SetActive(true);
      if (area.spawnPoint) {
        gd::Transform& t = copy->spawnedCar->transform();
        t.SetPosition(area.spawnPoint->transform().position());
        t.SetRotation(area.spawnPoint->transform().rotation());
      }
      copy->spawnedCar->transform().SetParent(transform(), true);
    }
    // The ring is expected on the parent of the spawn point. It is given the price from the level
    // record, so the keys it asks for agree with the text on the stand.
    gd::Transform* ringObject = area.spawnPoint ? area.spawnPoint->transform().parent() : nullptr;
    if (CarSelector* ring = ringObject ? ringObject->gameObject()->GetComponent<CarSelector>() : nullptr)
      ring->requiredKeyCount = s.price;
    // A price of zero or less reads "FREE"; a price of 25 reads "25" with "KEYS" on the line
    // below.
    if (area.priceText) area.priceText->text = s.price <= 0 ? "FREE" : std::to_string(s.price) + "\nKEYS";
    if (area.basePowerText) area.basePowerText->text = ShownPower(s.CalculatePower());
  }
}

void ResultPlatformController::GenerateOpponentVariants() {
  isSingleOpponentCar = false;
  ResetRaceCarPositions();
  _opponentCarVariants.clear();
  const LevelGenerationData* level = CurrentLevel("GenerateOpponentVariants");
  if (!level) return;
  const CarSelection& d = level->opponentCar;
  std::vector<CarShowArea*> stands;
  for (CarShowArea& area : selectibleCarAreas)
    if (area.isOpponent) stands.push_back(&area);
  for (std::size_t i = 0; i < opponentCarsSpawnPoints.size(); ++i) {
    RaceCarTemplate* copy = TakeCarCopy(d.carTier, d.carID);
    if (!copy) continue;
    OpponentCarVariant variant;
    variant.car = &copy->spawnedCar->transform();
    variant.id = static_cast<int>(i);
    variant.variant = _levelPoolManager ? _levelPoolManager->GetVariantMaterial(static_cast<int>(i) + 1) : nullptr;
    variant.ApplyMaterial();
    _opponentCarVariants.push_back(variant);
    copy->spawnedCar->SetActive(true);
    if (gd::GameObject* point = opponentCarsSpawnPoints[i]) {
      variant.car->SetPosition(point->transform().position());
      variant.car->SetRotation(point->transform().rotation());
    }
    variant.car->SetParent(transform(), true);
    if (i < stands.size() && stands[i]->basePowerText) stands[i]->basePowerText->text = ShownPower(d.CalculatePower());
  }
}

// [SECTION] the level's start and end of track

void ResultPlatformController::OnStart() {
  CarSelector::OnRestarted.Invoke();
  LevelData& levelData = LevelData::Instance();
  // The world z of each marker object becomes a bound; where a marker is not set, LevelData keeps
  // the bound it had.
  if (minZ) levelData.minZ = minZ->transform().position().z;
  if (maxZ) levelData.maxZ = maxZ->transform().position().z;
  ResetRaceCarPositions();
  if (const LevelGenerationData* level = CurrentLevel("OnStart"))
    LevelCarSpecData::Instance().SetValueFromTemplate(level->emptyCarValues);
}

void ResultPlatformController::ResetRaceCarPositions() {
  // The two places are relative to each car's parent: x is -2 for the opponent and 2 for the
  // player, 4 units apart, with the same z of 23.04, so neither car has a head start. A model copy
  // hanging under a car moves with it.
  if (opponentCar) opponentCar->transform()->SetLocalPosition(_opponentCarPosition);
  if (playerCar) playerCar->transform()->SetLocalPosition(_playerCarPosition);
}

void ResultPlatformController::SetAdditionalPowerTexts() {
  // The sum is the same for each stand on offer, so it is worked out once. A sum of 12.5 is shown
  // as "+12.5".
  const float p = CalculatePower(LevelCarSpecData::Instance().CarComponents());
  for (CarShowArea& area : selectibleCarAreas)
    if (!area.isOpponent && area.addPowerText) area.addPowerText->text = "+" + FloatText(p);
}

float ResultPlatformController::CalculatePower(const CarComponents& components) const {
  const GameConfig& config = GameConfig::Instance();
  // The config values are used as plain factors, with no division by 100. An engine power of 10 at
  // a factor of 0.5 and a turbo of 4 at 0.25, with the other two at zero, give 5 + 1 = 6.
  return components.enginePower * config.engineEffectPercentage + components.turbo * config.turboEffectPercentage +
         components.intake * config.intakeEffectPercentage + components.weight * config.weightEffectPercentage;
}

// [SECTION] the choice

void ResultPlatformController::SetPlayerCarAsSelected(int carID) {
  auto entry = _selectableCarDictionary.find(carID);
  if (entry == _selectableCarDictionary.end()) {
    gd::Log::Error("ResultPlatformController.SetPlayerCarAsSelected: no car on stand " + std::to_string(carID) +
                   "; a ring's id must be the index of its stand among the stands on offer");
    return;
  }
  // Both tests come before the first effect, so a choice that is refused plays no sound, tells
  // nobody and leaves the state as it was.
  if (!HasRaceCars("SetPlayerCarAsSelected")) return;
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("car-select", false);
  CarSelector::OnCarSelected.Invoke();
  if (_mainCharacter) _mainCharacter->CarChosen();

  auto& [copy, values] = entry->second;
  // Kept as a copy, because the dictionary entry is gone once the next level's cars are laid out,
  // while StartRace and the power animation read the values from this member.
  _selectedRaceCarComponents = values;
  gd::Transform& t = copy->spawnedCar->transform();
  // The parent is changed first, since the zero position is meant relative to the player's car;
  // set earlier, it would be the origin of the platform.
  t.SetParent(playerCar->transform(), true);
  t.SetLocalPosition({0, 0, 0});
  t.SetEulerAngles({0, 0, 0});

  // StartRace refuses to run until this is set, so walking into the start trigger before a choice
  // does nothing.
  LevelData::Instance().IsCarSelected = true;
  if (skyscrapers) skyscrapers->SetActive(true);
  if (!isSingleOpponentCar) SetOpponentCarBySelectedPlayerCar(carID);
  SetPowerIncrementAnimation();

  if (PlayerData::Instance().tutorialCompleted) {
    // The character may walk into the start trigger before the 4 s are over. Whichever request
    // comes first starts the race, and the later one is stopped by _raceStatus. At the latest the
    // cars get their race events 4 + 3 = 7 s after the choice.
    Timer::Instance().TimerWait(*this, 4, [this] { StartRace(); });
    AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_CAR_SELECTED);
  } else {
    // While the tutorial is unfinished there is no timed start: the wait leads to tutorial step 4,
    // and the race begins only when something invokes OnStartRaceEntered.
    Timer::Instance().TimerWait(*this, 4, [this] {
      if (auto* character = gameObject()->scene().FindObjectOfType<PlayerCharacter>()) character->GoTutorialStep(4);
    });
  }
}

void ResultPlatformController::SetOpponentCarBySelectedPlayerCar(int id) {
  for (const OpponentCarVariant& variant : _opponentCarVariants) {
    if (variant.id != id || !variant.car || !opponentCar) continue;
    variant.car->SetParent(opponentCar->transform(), true);
    variant.car->SetLocalPosition({0, 0, 0});
    variant.car->SetEulerAngles({0, 0, 0});
    return;
  }
}

void ResultPlatformController::SetPowerIncrementAnimation() {
  // The chosen car's power is tripled like the figures on the stands, but keeps its fraction: a
  // sum of 20.5 is passed on as 61.5.
  MenuManager::OnCarSelected.Invoke(CalculatePower(_selectedRaceCarComponents) * 3,
                                    static_cast<float>(LevelData::Instance().CollectedPower()), 1);
}

// [SECTION] the race

void ResultPlatformController::StartRace() {
  LevelData& levelData = LevelData::Instance();
  // A start without a chosen car or during a race is dropped silently, as repeated requests are
  // normal here.
  if (!levelData.IsCarSelected || _raceStatus != RaceStatus::NOT_RACING) return;
  if (!HasRaceCars("StartRace")) return;
  if (_mainCharacter) _mainCharacter->GetEventManager()->InvokeEvent(CharacterEventType::ON_RACE);
  // FinishTrigger switches itself off after the first collider it reports, so it has to be armed
  // again for each race; left off, it would ignore both cars and record no result.
  if (finishTrigger) finishTrigger->SetTrigger(true);
  // Runs before CombineCarComponentValues, because it loads the player's car with the level's
  // start values; run afterwards, it would put them over the combined ones.
  PrepareCars();
  SetCameraValues();
  playerCar->CombineCarComponentValues(_selectedRaceCarComponents, LevelCarSpecData::Instance().CarComponents());
  playerCar->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  opponentCar->GetEventManager()->InvokeEvent(CarEventType::ON_START);
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("car-engine", false);
  // One timer serves both cars, so they are released in the same callback and neither gains time
  // on the other.
  Timer::Instance().TimerWait(*this, 3, [this] {
    playerCar->GetEventManager()->InvokeEvent(CarEventType::ON_MANUAL_RACE);
    opponentCar->GetEventManager()->InvokeEvent(CarEventType::ON_RACE);
  });
  _raceStatus = RaceStatus::RACING;
}

void ResultPlatformController::PrepareCars() {
  const LevelGenerationData* level = CurrentLevel("PrepareCars");
  // Without a level record neither car's values are touched, and StartRace carries on with those
  // the cars already hold.
  if (!level || !HasRaceCars("PrepareCars")) return;
  opponentCar->SetCarComponentValues(level->opponentCar.carSpecs);
  playerCar->SetCarComponentValues(level->playerCarStartValues);
}

void ResultPlatformController::SetCameraValues() {
  if (!HasRaceCars("SetCameraValues")) return;
  gd::Camera* camera = gd::Camera::main(gameObject()->scene());
  CameraFollow* follow = camera ? camera->GetComponent<CameraFollow>() : nullptr;
  // A scene without a main camera, or with one that has no CameraFollow, races without the race
  // view and logs nothing.
  if (!follow) return;
  follow->SetRaceCamera(playerCar->transform(), opponentCar->transform(), {3, 5, 20}, 200);
  // The tutorial can also reach this method through OnRaceTutorialStep, before StartRace has run;
  // until it is completed, the player's car is made the camera's target as well.
  if (!PlayerData::Instance().tutorialCompleted) follow->SetTarget(playerCar->transform());
}

void ResultPlatformController::OnFinish() {
  // Either both cars are told of the finish or neither is: one missing car or event manager ends
  // the method before the first event is sent.
  if (!playerCar || !opponentCar || !playerCar->GetEventManager() || !opponentCar->GetEventManager()) return;
  playerCar->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);
  opponentCar->GetEventManager()->InvokeEvent(CarEventType::ON_FINISH_LINE);
}

}  // namespace game
