/*
 * Runs the player's car during a race. Race events switch the action controller on and off; while
 * it is on, its steps move the car and turn the distance covered into a speed figure for the race
 * menu. Shift requests are announced to the menu and carried out by the motion controller, which
 * also applies the nitrous. Init must run before race events are raised, since it creates the
 * channel and subscribes the handlers.
 */
#include "game/racing/Car.h"

#include <cmath>

#include "game/base/QuillExtensionMethods.h"
#include "game/base/Timer.h"
#include "game/camera/CameraFollow.h"
#include "game/racing/CarActionController.h"
#include "game/racing/RaceMenuView.h"
#include "game/services/AudioManager.h"
#include "game/state/LevelData.h"
#include "platform/engine/Current.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace game {

void Car::Init() {
  // Comes first because it creates the event channel and sets up the motion controller used below;
  // handlers subscribed earlier would be lost with the old channel.
  CarBase::Init();
  gd::Camera* camera = gd::Camera::main(gameObject()->scene());
  _cameraFollow = camera ? camera->GetComponent<CameraFollow>() : nullptr;
  _carActionController = gameObject()->AddComponent<CarActionController>();
  SubscribeControllerEvents();

  CarEventManager->SubscribeEvent(CarEventType::ON_START, [this] {
    if (_cameraFollow) _cameraFollow->SetTarget(transform());
    RaceMenuView::OnShiftDurationDetermined.Invoke(400, 4);
  });
  CarEventManager->SubscribeEvent(CarEventType::ON_RACE, [this] { _carActionController->ActivateController(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_MANUAL_RACE, [this] {
    // The speed report measures from here, not from wherever the car stood before the race.
    _oldPosition = transform()->position();
    _carActionController->ActivateController();
  });
  CarEventManager->SubscribeEvent(CarEventType::ON_FINISH_LINE, [this] {
    _carActionController->DeactivateController();
    // Lets the first upshift of the next race show the effects again.
    particleEffectsPlayed = false;
  });
}

void Car::OnEnable() {
  OnGearUp.Set(this, [this] { (void)GearUp(); });
  OnGearDown.Set(this, [this] { (void)GearDown(); });
  OnNitrous.Set(this, [this] { UseNitrous(); });
}

void Car::SubscribeControllerEvents() {
  _carActionController->SubscribeOnRaceStarted([this] {
    CarBehaviourController->MoveForward();
    CalculateSpeed();
  });
}

bool Car::AtTopGear() const {
  // Also true before the first manual race, when the tables are still empty: there is no gear to shift to.
  return !CarBehaviourController ||
         CarBehaviourController->CurrentGear() >=
             static_cast<int>(CarBehaviourController->transmissionsTimesForManualShifting.size());
}

gd::Task<> Car::GearUp() {
  if (AtTopGear()) co_return;
  if (!particleEffectsPlayed) PlayEffects();
  // The sound and the announced duration read the current gear, so both come before the awaited
  // shift, which raises the counter when it ends. In the last of 5 gears (counter 4) the menu is
  // told 10, not the table's time.
  CarBehaviourController->ModifyEngineSound();
  RaceMenuView::OnShiftDurationDetermined.Invoke(400, CarBehaviourController->GetCurrentShiftDuration());
  RaceMenuView::OnShifting.Invoke(false);
  co_await CarBehaviourController->GearUp();
  RaceMenuView::OnShifting.Invoke(true);
}

gd::Task<> Car::GearDown() {
  if (AtTopGear()) co_return;
  CarBehaviourController->ModifyEngineSound();
  RaceMenuView::OnShifting.Invoke(false);
  co_await CarBehaviourController->GearDown();
  RaceMenuView::OnShifting.Invoke(true);
}

void Car::UseNitrous() {
  const Nitrous nitrous = LevelData::Instance().CarNitrous;
  CarBehaviourController->ApplyNitrous(nitrous);
  if (AudioManager* audio = AudioManager::Instance()) audio->ApplyNitrousSound(nitrous.durationInSeconds);
}

void Car::PlayEffects() {
  particleEffectsPlayed = true;
  for (gd::ParticleEffect* effect : particleEffects)
    if (effect) effect->gameObject()->SetActive(true);
  Timer::Instance().TimerWait(*this, 1.5f, [this] {
    for (gd::ParticleEffect* effect : particleEffects)
      if (effect) effect->gameObject()->SetActive(false);
  });
}

void Car::CalculateSpeed() {
  const gd::Vector3 position = transform()->position();
  const float d = gd::Vector3::Distance(_oldPosition, position);
  const float dt = gd::CurrentTime().deltaTime;
  // Stored before the time test, so the distance of a step without time is not added to the next
  // one.
  _oldPosition = position;
  // A step without time has no speed to tell; the speedometer keeps its last figure.
  if (!(dt > 0)) return;
  const float v = ((d / dt) * 360 / 1000) * 13.99f;
  // Nearest integer, halves to the even neighbour (the default rounding mode).
  RaceMenuView::OnSpeedChanged.Invoke(static_cast<int>(std::nearbyint(v)));
}

}  // namespace game
