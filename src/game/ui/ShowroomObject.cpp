#include "game/ui/ShowroomObject.h"

#include <string>

#include "game/level/LevelEnumNames.h"
#include "game/ui/ShowroomRotator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/WorldText.h"

namespace game {

void ShowroomObject::Read(ShowroomObject& stand, gd::FieldReader& fields) {
  fields.ReadRef("showroomRotator", stand.showroomRotator);
  fields.ReadRef("carParent", stand.carParent);
}

void ShowroomObject::Awake() { FindParts(); }

void ShowroomObject::FindParts() {
  if (!showroomRotator) showroomRotator = gameObject()->GetComponentInChildren<ShowroomRotator>(true);
  if (!carParent) {
    gd::Transform* point = transform()->Find("CarPoint");
    carParent = point ? point->gameObject() : gameObject();
  }
}

void ShowroomObject::Init(int id, const RaceCarTemplate& raceCarTemplate, bool rotate) {
  FindParts();
  _carTemplate = raceCarTemplate;
  _carTemplate.spawnedCar = nullptr;
  _id = id;
  GenerateCar();
  ShowLabels();
  if (rotate && showroomRotator) showroomRotator->Activate();
}

void ShowroomObject::GenerateCar() {
  FindParts();
  if (!_carTemplate.modelTemplate) {
    gd::Log::Error("ShowroomObject: the car \"" + _carTemplate.name + "\" has no model template to show");
    return;
  }
  // A stand shows one car: a model made before (a stand given a new car) is put away, never destroyed.
  if (_carTemplate.spawnedCar) _carTemplate.spawnedCar->SetActive(false);
  _carTemplate.spawnedCar = gd::Instantiate(_carTemplate.modelTemplate, &carParent->transform());
}

void ShowroomObject::ShowLabels() {
  auto label = [this](const char* name) -> gd::WorldText* {
    gd::Transform* t = transform()->Find(name);
    return t ? t->gameObject()->GetComponent<gd::WorldText>() : nullptr;
  };
  if (gd::WorldText* name = label("NameText")) name->text = _carTemplate.name;
  if (gd::WorldText* tier = label("TierText")) tier->text = "TIER " + ToString(_carTemplate.tierType);
}

void ShowroomObject::Select() {
  if (showroomRotator) showroomRotator->Activate();
  gd::Engine::Current().tweens().KillAll(transform());
  gd::Tweens::Scale(*transform(), 1.5f, 1);
}

void ShowroomObject::Deselect() {
  if (showroomRotator) showroomRotator->Deactivate();
  gd::Engine::Current().tweens().KillAll(transform());
  gd::Tweens::Scale(*transform(), 1.0f, 1);
}

void ShowroomObject::Activate() {
  _isActive = true;
  gameObject()->SetActive(true);
}

void ShowroomObject::Deactivate() {
  _isActive = false;
  gameObject()->SetActive(false);
}

}  // namespace game
