/*
 * Builds the car's channel with one event for each CarEventType value, in enum order.
 */
#include "game/base/CarEventManager.h"

namespace game {

CarEventManager::CarEventManager()
    : EventManager({CarEventType::ON_START, CarEventType::ON_LAUNCH, CarEventType::ON_RACE,
                    CarEventType::ON_MANUAL_RACE, CarEventType::ON_FINISH_LINE}) {}

}  // namespace game
