// One display stand of the showroom: a copy of a catalogue car's model on a turntable. Stands are pooled
// (LevelPoolManager::GetAvailableShowroom); IsActive says whether one is in use. Selecting a stand starts its
// turntable and scales it up to 1.5; deselecting stops it and scales it back to 1.
//
// Content: "showroomRotator" (the turntable; default: the first ShowroomRotator under the stand) and "carParent"
// (where the car goes; default: the child "CarPoint", else the stand). Optional world labels "NameText",
// "TierText" and "OfferText" under the stand show the car's name, its tier, and its power and price where a level
// offers it.
#pragma once

#include "game/level/RaceCarTemplate.h"
#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class GameObject;
class WorldText;
}  // namespace gd

namespace game {

class ShowroomRotator;

class ShowroomObject : public gd::Component {
 public:
  // Keeps its own copy of the template, so the catalogue's entry is never written; starts the turntable if asked.
  void Init(int id, const RaceCarTemplate& raceCarTemplate, bool rotate);
  // A copy of the car's model under carParent, kept in the template copy's spawnedCar.
  void GenerateCar();
  // The power and price of the car where a level first offers it (as its result platform shows them); a negative
  // price: no level offers it, so the power only.
  void ShowOffer(int power, int price);
  void Select();
  void Deselect();
  void Activate();
  void Deactivate();

  bool IsActive() const { return _isActive; }
  int ID() const { return _id; }
  const RaceCarTemplate& carTemplate() const { return _carTemplate; }

  ShowroomRotator* showroomRotator = nullptr;
  gd::GameObject* carParent = nullptr;

  static void Read(ShowroomObject& stand, gd::FieldReader& fields);
  void Awake() override;

 private:
  void FindParts();
  void ShowLabels();
  gd::WorldText* Label(const char* name) const;

  RaceCarTemplate _carTemplate;
  bool _isActive = false;
  int _id = 0;
};

}  // namespace game
