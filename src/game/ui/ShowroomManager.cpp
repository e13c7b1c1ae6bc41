/*
 * Builds the showroom's row of cars from the catalogue and passes it to the browser. For each car
 * a stand is taken from the pool, given its model and labels, marked with a power and price found
 * by searching the levels, and moved one step further along the row. OnInitialize must supply the
 * catalogue and the pools before Init runs.
 */
#include "game/ui/ShowroomManager.h"

#include <algorithm>

#include "game/level/AssetManager.h"
#include "game/level/CarData.h"
#include "game/level/LevelPoolManager.h"
#include "game/ui/ShowroomObject.h"
#include "game/ui/ShowroomView.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void ShowroomManager::OnInitialize(AssetManager* assetManager, LevelPoolManager* levelPoolManager) {
  _assetManager = assetManager;
  _levelPoolManager = levelPoolManager;
}

// The browser gets the list last, once the row has been generated. An existing holder is reused,
// so the pooled stands keep the same parent.
void ShowroomManager::Init() {
  _showroomObjects.clear();
  _initialized = true;
  if (!_holder) CreateHolder();
  GenerateShowroom();
  if (ShowroomView* browser = gameObject()->scene().FindObjectOfType<ShowroomView>(true))
    browser->SetShowroomObjects(_showroomObjects);
}

void ShowroomManager::CreateHolder() {
  gd::GameObject* holder = gameObject()->scene().CreateObject("ShowroomHolder", transform());
  holder->transform().SetPosition(_startPosition);
  _holder = &holder->transform();
}

void ShowroomManager::GenerateShowroom() {
  if (!_assetManager || !_levelPoolManager) {
    gd::Log::Error("ShowroomManager: Init before OnInitialize handed over the catalogue and the pools; no stands");
    return;
  }
  CarData* cars = _assetManager->GetCarData();
  if (!cars) return;  // the catalogue has said what is missing
  gd::Vector3 position = _startPosition;
  for (std::size_t i = 0; i < cars->RaceCarTemplates.size(); ++i) {
    ShowroomObject* stand = _levelPoolManager->GetAvailableShowroom(_holder);
    if (!stand) return;  // the pools have named the missing stand template
    // The catalogue index becomes the stand's ID. The turntable is not started here;
    // ShowroomObject::Select does that.
    stand->Init(static_cast<int>(i), cars->RaceCarTemplates[i], false);
    ShowFirstOffer(*stand);
    _showroomObjects.push_back(stand);
    UpdateObjectPosition(*stand->transform(), position, _increaseAmount, _spawnDirection);
  }
  DeactivateShowroomObjects();
}

void ShowroomManager::ShowFirstOffer(ShowroomObject& stand) const {
  // The first level that offers the car, in level order, names its power (three times its authored power, as the
  // result platform shows it) and its price; a car only ever raced against shows its power alone.
  const RaceCarTemplate& car = stand.carTemplate();
  auto same = [&car](const CarSelection& s) { return s.carTier == car.tierType && s.carID == car.id; };
  // Any fraction is dropped before tripling, so a power of 10.9 shows as 30 and not 32.
  auto power = [](const CarSelection& s) { return static_cast<int>(s.CalculatePower()) * 3; };
  const CarSelection* rival = nullptr;
  // An offer ends the search at once, while an opponent is just remembered. A car raced against in
  // the first level but offered in the fourth therefore shows the fourth level's power and price.
  for (const auto& level : _assetManager->levelGenerationDatas()) {
    if (!level) continue;
    for (const CarSelection& s : level->selectableCarsInLevel)
      if (same(s)) return stand.ShowOffer(power(s), std::max(s.price, 0));
    if (!rival && same(level->opponentCar)) rival = &level->opponentCar;
  }
  if (rival) stand.ShowOffer(power(*rival), -1);
}

void ShowroomManager::DeactivateShowroomObjects() {
  for (ShowroomObject* stand : _showroomObjects) stand->Deactivate();
}

void ShowroomManager::UpdateObjectPosition(gd::Transform& transform, gd::Vector3& lastPosition,
                                           gd::Vector3 increaseAmount, gd::Vector3 spawnDirection) {
  transform.SetPosition(lastPosition);
  // The step is taken along the stand's own axes, so a rotated stand would bend the row. Starting
  // from x = 400, the first stand ends at 408, and that position is the starting point for the
  // next one, which ends at 416.
  transform.Translate(
      {increaseAmount.x * spawnDirection.x, increaseAmount.y * spawnDirection.y, increaseAmount.z * spawnDirection.z},
      gd::Space::Self);
  lastPosition = transform.position();
}

}  // namespace game
