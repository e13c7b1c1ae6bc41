// The player's race car. Takes gear and nitrous requests from the race controls through three static slots, takes
// the follow camera at ON_START, shows its launch effects on the first upshift of a race and reports its speed for
// the speedometer every physics step while it drives.
//
// The slots point at the car that was enabled last; the race controls call them with SafeInvoke.
#pragma once

#include <functional>
#include <vector>

#include "game/base/Hook.h"
#include "game/racing/CarBase.h"
#include "platform/math/Vector.h"
#include "platform/time/Task.h"

namespace gd {
class ParticleEffect;
}

namespace game {

class CameraFollow;
class CarActionController;

class Car : public CarBase {
 public:
  // Set to this car's GearUp / GearDown / UseNitrous whenever it is enabled; emptied by ResetStatics().
  static inline Slot<> OnGearUp;
  static inline Slot<> OnGearDown;
  static inline Slot<> OnNitrous;

  void Init() override;

  // The race controls' requests. The two shifts are routines the caller does not await. A request while the
  // gear counter equals the number of gears (after the last upshift) changes nothing.
  gd::Task<> GearUp();
  gd::Task<> GearDown();
  void UseNitrous();

  void OnEnable() override;

  // Shown at the launch; set in the car's template.
  std::vector<gd::ParticleEffect*> particleEffects;

  bool ParticleEffectsPlayed() const { return particleEffectsPlayed; }
  CarActionController* actionController() const { return _carActionController; }

 private:
  void PlayEffects();
  void CalculateSpeed();
  void SubscribeControllerEvents();
  bool AtTopGear() const;

  CarActionController* _carActionController = nullptr;
  CameraFollow* _cameraFollow = nullptr;
  gd::Vector3 _oldPosition;
  bool particleEffectsPlayed = false;
};

}  // namespace game
