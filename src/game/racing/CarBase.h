// The common base of the two race cars. Holds one car's values for the coming race, turns them into a power figure
// and a target speed per gear when the race starts, owns the car's race channel and wires its five events to the
// car's motion controller.
//
// Per race the result platform loads the values (SetCarComponentValues; for the player's car also
// CombineCarComponentValues with the parts bought in the run), then raises ON_START; what ON_START computes holds
// until the next ON_START. Base handlers are subscribed by Init, before any subclass's, so they run first.
#pragma once

#include <memory>
#include <vector>

#include "game/base/CarEventManager.h"
#include "game/racing/CarBehaviourController.h"
#include "game/state/CarComponents.h"
#include "platform/scene/Component.h"
#include "platform/time/Task.h"

namespace game {

class CarBase : public gd::Component {
 public:
  // Sets the car up once: an empty values record, a fresh channel, the motion controller on this object (added if
  // missing) initialised at the car's current world position, and the base handlers. Subclasses call it first.
  virtual void Init();

  // Loads a car model's own values. speedByGear and gearTransmissionFactor keep what they held.
  void SetCarComponentValues(const CarComponents& components);
  // The chosen car raised by the run's collected percentages; also hands the new nitrous to LevelData. Neither
  // record is changed.
  void CombineCarComponentValues(const CarComponents& baseComponents, const CarComponents& collectedComponents);

  // The car's race channel; the result platform raises the car's events through it. Null before Init.
  game::CarEventManager* GetEventManager() const { return CarEventManager.get(); }

  // A drive-in animation (3 s); nothing in the game calls it.
  void PlayerCarGoToRaceZone();

  CarComponents carComponents;
  float power = 0;       // computed at ON_START
  float grip = 0;        // computed at ON_START
  float launchTime = 0;  // computed at ON_START from grip; nothing reads it

 protected:
  std::unique_ptr<game::CarEventManager> CarEventManager;
  game::CarBehaviourController* CarBehaviourController = nullptr;

 private:
  std::vector<float> ConfigureTransmissionDurations(const CarComponents& baseComponents,
                                                    const CarComponents& collectedComponents) const;
  std::vector<float> CalculateSpeedValues(float power) const;
  void SubscribeEvents();

  void OnStart();
  void OnLaunch();
  void OnRace();
  void OnManualRace();
  void OnFinishLine();
  gd::Task<> MoveCarToStartPoint();
};

}  // namespace game
