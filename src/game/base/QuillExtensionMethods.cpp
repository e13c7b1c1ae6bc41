/*
 * Pops a transform's scale through the tween manager, and gathers a transform's descendants by a
 * recursive walk that fills one list.
 */
#include "game/base/QuillExtensionMethods.h"

#include <string>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game::QuillExtensionMethods {

void PunchScale(gd::Transform* target) {
  if (!GD_CHECK(target != nullptr, "QuillExtensionMethods.PunchScale: the transform is null; pass the object to pop"))
    return;
  // Completing first puts the scale back where it was, so the new punch starts from the true value.
  gd::CurrentTweens().CompleteAll(target, false);
  // The punch is relative to the current scale: at a local scale of 2 its size is 1.
  gd::Tweens::PunchScale(*target, target->localScale() * 0.5f, 0.25f, 1, 1.0f);
}

std::vector<gd::Transform*> GetSubChilds(const gd::Transform* lookUpTransform) {
  std::vector<gd::Transform*> children;
  if (!GD_CHECK(lookUpTransform != nullptr,
                "QuillExtensionMethods.GetSubChilds: the transform is null; pass the object to look under"))
    return children;
  LookUpChilds(lookUpTransform, children);
  return children;
}

void LookUpChilds(const gd::Transform* lookUpTransform, std::vector<gd::Transform*>& children) {
  // Null adds nothing and logs nothing here, unlike in GetSubChilds.
  if (!lookUpTransform) return;
  for (gd::Transform* child : lookUpTransform->children()) {
    // Pushing before descending puts parents first: children A (with child A1) and B give A, A1,
    // B. Entries already in the list stay.
    children.push_back(child);
    if (child->childCount() > 0) LookUpChilds(child, children);
  }
}

}  // namespace game::QuillExtensionMethods
