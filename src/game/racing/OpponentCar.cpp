#include "game/racing/OpponentCar.h"

#include "game/racing/CarActionController.h"
#include "platform/scene/GameObject.h"

namespace game {

void OpponentCar::Init() {
  CarBase::Init();
  _carActionController = gameObject()->AddComponent<CarActionController>();
  SubscribeControllerEvents();
  // The base handler has already started the automatic race when the car begins to move.
  CarEventManager->SubscribeEvent(CarEventType::ON_RACE, [this] { _carActionController->ActivateController(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_FINISH_LINE,
                                  [this] { _carActionController->DeactivateController(); });
}

void OpponentCar::SubscribeControllerEvents() {
  _carActionController->SubscribeOnRaceStarted([this] { CarBehaviourController->MoveForward(); });
}

}  // namespace game
