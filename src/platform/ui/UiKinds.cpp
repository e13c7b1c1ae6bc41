/*
 * Works out a component's UI flags by testing it with dynamic_cast against each UI type, so
 * derived classes count too.
 */
#include "platform/ui/UiKinds.h"

#include "platform/input/Joystick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace gd {

std::uint8_t ClassifyUi(const Component& c) {
  // The tests are independent, so flags can add up; 0 means no UI kind, which is what IsUiKind
  // checks.
  std::uint8_t k = 0;
  if (dynamic_cast<const RectTransform*>(&c)) k |= kUiRect;
  if (dynamic_cast<const Canvas*>(&c)) k |= kUiCanvas;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= kUiGroup;
  if (dynamic_cast<const Image*>(&c)) k |= kUiImage;
  if (dynamic_cast<const Text*>(&c)) k |= kUiText;
  if (dynamic_cast<const Selectable*>(&c)) k |= kUiSelectable;
  if (dynamic_cast<const Joystick*>(&c)) k |= kUiStick;
  return k;
}

}  // namespace gd
