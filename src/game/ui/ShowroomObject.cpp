/*
 * Fills a showroom stand with a car and its labels, and plays its selection effect. Init copies
 * the template first, because GenerateCar and ShowLabels both read that copy. Selection (turntable
 * and scale) is independent of activation, which switches the whole object on or off.
 */
#include "game/ui/ShowroomObject.h"

#include <string>

#include "game/level/LevelEnumNames.h"
#include "game/ui/ShowroomRotator.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/WorldText.h"

namespace game {

void ShowroomObject::Read(ShowroomObject& stand, gd::FieldReader& fields) {
  fields.ReadRef("showroomRotator", stand.showroomRotator);
  fields.ReadRef("carParent", stand.carParent);
}

void ShowroomObject::Awake() { FindParts(); }

// Fills in only what is still missing, so references from the content win and repeated calls do no
// harm. Init and GenerateCar call it too, so they work whether or not Awake has run.
void ShowroomObject::FindParts() {
  if (!showroomRotator) showroomRotator = gameObject()->GetComponentInChildren<ShowroomRotator>(true);
  if (!carParent) {
    gd::Transform* point = transform()->Find("CarPoint");
    // Falling back to the stand itself means carParent is set from here on, and GenerateCar can
    // use it unchecked.
    carParent = point ? point->gameObject() : gameObject();
  }
}

void ShowroomObject::Init(int id, const RaceCarTemplate& raceCarTemplate, bool rotate) {
  FindParts();
  _carTemplate = raceCarTemplate;
  // The copy brings along the spawnedCar of the entry it came from. Cleared, so that GenerateCar
  // does not switch off a model this stand did not make.
  _carTemplate.spawnedCar = nullptr;
  _id = id;
  GenerateCar();
  ShowLabels();
  if (rotate && showroomRotator) showroomRotator->Activate();
}

void ShowroomObject::GenerateCar() {
  FindParts();
  // Without a model the stand stays empty, but Init still goes on to write the labels.
  if (!_carTemplate.modelTemplate) {
    gd::Log::Error("ShowroomObject: the car \"" + _carTemplate.name + "\" has no model template to show");
    return;
  }
  // A stand shows one car: a model made before (a stand given a new car) is put away, never destroyed.
  if (_carTemplate.spawnedCar) _carTemplate.spawnedCar->SetActive(false);
  _carTemplate.spawnedCar = gd::Instantiate(_carTemplate.modelTemplate, &carParent->transform());
}

// Null when the child or its text component is missing; the callers then skip that label.
gd::WorldText* ShowroomObject::Label(const char* name) const {
  gd::Transform* t = transform()->Find(name);
  return t ? t->gameObject()->GetComponent<gd::WorldText>() : nullptr;
}

void ShowroomObject::ShowLabels() {
  if (gd::WorldText* name = Label("NameText")) name->text = _carTemplate.name;
  if (gd::WorldText* tier = Label("TierText")) tier->text = "TIER " + ToString(_carTemplate.tierType);
}

void ShowroomObject::ShowOffer(int power, int price) {
  gd::WorldText* offer = Label("OfferText");
  if (!offer) return;
  std::string text = "POWER " + std::to_string(power);
  // Power 120 reads "POWER 120  FREE" at price 0, "POWER 120  50 KEYS" at price 50 and just "POWER
  // 120" at a negative price.
  if (price == 0) text += "  FREE";
  if (price > 0) text += "  " + std::to_string(price) + " KEYS";
  offer->text = text;
}

void ShowroomObject::Select() {
  if (showroomRotator) showroomRotator->Activate();
  // Ends a scale tween still running from an earlier Select or Deselect; otherwise two tweens
  // would pull the scale towards different sizes.
  gd::CurrentTweens().KillAll(transform());
  gd::Tweens::Scale(*transform(), 1.5f, 1);
}

void ShowroomObject::Deselect() {
  if (showroomRotator) showroomRotator->Deactivate();
  gd::CurrentTweens().KillAll(transform());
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
