/*
 * Ties a collider to the current physics while enabled and answers owner queries, with a neutral
 * result when there is no GameObject.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Current.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace gd {

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

const std::string& Collider::tag() const {
  static const std::string kNone;
  return gameObject() ? gameObject()->tag() : kNone;
}

bool Collider::CompareTag(std::string_view tag) const { return gameObject() && gameObject()->CompareTag(tag); }

void Collider::OnEnable() { CurrentPhysics().Register(this); }

void Collider::OnDisable() {
  // Uses the physics it registered with, not the current one; Unregister clears _physics, so
  // repeating this does nothing.
  if (_physics) _physics->Unregister(this);
}

void Collider::Changed() {
  if (_physics) _physics->Changed(this);
}

}  // namespace gd
