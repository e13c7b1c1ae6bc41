#include "game/runner/CharacterInputController.h"

#include "game/core/QuillExtensionMethods.h"
#include "platform/core/Engine.h"

namespace game {

void CharacterInputController::FixedUpdate() {
  if (!_active) return;
  QuillExtensionMethods::SafeInvoke(OnLevelStarted);
  if (gd::Engine::Current().input().touchCount() > 0)
    QuillExtensionMethods::SafeInvoke(OnTapPressing);
  else
    QuillExtensionMethods::SafeInvoke(OnTapReleasing);
}

}  // namespace game
