#include "game/runner/CharacterInputController.h"

#include "game/base/QuillExtensionMethods.h"
#include "platform/engine/Current.h"
#include "platform/input/Input.h"

namespace game {

void CharacterInputController::FixedUpdate() {
  if (!_active) return;
  QuillExtensionMethods::SafeInvoke(OnLevelStarted);
  const gd::Input& input = gd::CurrentInput();
  // A held arrow key plays the part of a finger on the desktop.
  const bool keyHeld = input.GetAxis(gd::InputAxis::Horizontal) != 0 || input.GetAxis(gd::InputAxis::Vertical) != 0;
  if (input.touchCount() > 0 || keyHeld)
    QuillExtensionMethods::SafeInvoke(OnTapPressing);
  else
    QuillExtensionMethods::SafeInvoke(OnTapReleasing);
}

}  // namespace game
