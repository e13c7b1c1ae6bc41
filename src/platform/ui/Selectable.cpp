/*
 * Combines the element's own flag, its component state and its enclosing canvas groups.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace gd {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

}  // namespace gd
