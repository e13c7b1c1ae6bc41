// Fades and gates a whole UI subtree: its alpha multiplies every graphic below it, `interactable` false makes every
// button and toggle below it non-interactable, `blocksRaycasts` false lets presses pass through the subtree.
#pragma once

#include "platform/scene/Component.h"

namespace gd {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The product of the alphas of every enabled group on `object` and its ancestors.
  static float EffectiveAlpha(const GameObject& object);
  // False when an enabled group on `object` or an ancestor is not interactable.
  static bool AllowsInteraction(const GameObject& object);
};

}  // namespace gd
