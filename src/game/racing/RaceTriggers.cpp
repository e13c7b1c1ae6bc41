// The three trigger volumes of the race.
#include "game/base/QuillExtensionMethods.h"
#include "game/camera/CameraFollow.h"
#include "game/core/PlayerCharacter.h"
#include "game/racing/Car.h"
#include "game/racing/CarBase.h"
#include "game/racing/FinishLineCamTrigger.h"
#include "game/racing/FinishTrigger.h"
#include "game/racing/RaceStartTrigger.h"
#include "game/racing/ResultPlatformController.h"
#include "game/services/AudioManager.h"
#include "game/state/LevelData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"

namespace game {

void RaceStartTrigger::OnTriggerEnter(gd::Collider* other) {
  if (other && other->CompareTag("Player"))
    QuillExtensionMethods::SafeInvoke(ResultPlatformController::OnStartRaceEntered);
}

void FinishTrigger::OnTriggerEnter(gd::Collider* other) {
  auto* own = GetComponent<gd::BoxCollider>();
  // Two cars can cross in the same physics step: the first one reported wins, the disarming only takes effect at
  // the next step.
  if (own && !own->isTrigger()) return;
  gd::GameObject* object = other ? other->gameObject() : nullptr;
  LevelData::Instance().IsLevelCompleted = object && object->GetComponent<Car>();
  if (object && object->GetComponent<CarBase>()) {
    if (AudioManager* audio = AudioManager::Instance()) audio->VolumeDownEngineSound();
    PlayerCharacter::OnRaceCar.Invoke();
  }
  if (own) own->SetTrigger(false);
}

void FinishLineCamTrigger::Awake() { _boxCollider = GetComponent<gd::BoxCollider>(); }

void FinishLineCamTrigger::OnEnable() {
  if (_boxCollider) _boxCollider->SetTrigger(true);
}

void FinishLineCamTrigger::OnTriggerEnter(gd::Collider* other) {
  if (_boxCollider && !_boxCollider->isTrigger()) return;  // a second car in the same physics step
  if (other && other->gameObject()->GetComponent<CarBase>())
    QuillExtensionMethods::SafeInvoke(CameraFollow::OnFinishLineCamera,
                                      targetCamTransform ? &targetCamTransform->transform() : nullptr);
  if (_boxCollider) _boxCollider->SetTrigger(false);
}

}  // namespace game
