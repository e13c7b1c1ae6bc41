#include "game/ui/ShowroomObject.h"

#include "platform/scene/GameObject.h"

namespace game {

void ShowroomObject::Activate() {
  _isActive = true;
  gameObject()->SetActive(true);
}

void ShowroomObject::Deactivate() {
  _isActive = false;
  gameObject()->SetActive(false);
}

}  // namespace game
