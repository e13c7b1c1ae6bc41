/*
 * Walks the car's parts and gives each one that has a renderer the shared `variant` material;
 * without a car it does nothing.
 */
#include "game/racing/OpponentCarVariant.h"

#include "game/base/QuillExtensionMethods.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

void OpponentCarVariant::ApplyMaterial() const {
  if (!car) return;
  for (gd::Transform* child : QuillExtensionMethods::GetSubChilds(car))
    if (auto* renderer = child->gameObject()->GetComponent<gd::Renderer>()) renderer->SetSharedMaterial(variant);
}

}  // namespace game
