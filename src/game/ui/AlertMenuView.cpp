#include "game/ui/AlertMenuView.h"

#include "platform/core/Engine.h"
#include "platform/scene/Scene.h"

namespace game {

AlertMenuView* AlertMenuView::Instance() {
  if (!gd::Engine::HasCurrent()) return nullptr;
  return gd::Engine::Current().scene().FindObjectOfType<AlertMenuView>(true);
}

}  // namespace game
