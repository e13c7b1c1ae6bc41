/*
 * Builds the level channel with all eight event types. Lookup compares types, so the order need
 * not follow the enum's numbers: ON_START is 4 there but second here.
 */
#include "game/base/CharacterEventManager.h"

namespace game {

CharacterEventManager::CharacterEventManager()
    : EventManager({CharacterEventType::ON_DEATH, CharacterEventType::ON_START, CharacterEventType::ON_FINISH,
                    CharacterEventType::ON_FINISH_SCREEN, CharacterEventType::ON_RESTART,
                    CharacterEventType::ON_LEVEL_END, CharacterEventType::ON_LEVEL_GENERATED,
                    CharacterEventType::ON_RACE}) {}

}  // namespace game
