#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/engine/Current.h"
#include "platform/physics/Physics.h"

namespace gd {

// A zero or negative mass would turn a push into infinity; treat it as the lightest body instead.
float Rigidbody::SafeMass() const { return std::max(mass, 1e-7f); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      _pendingAcceleration += force / SafeMass();
      break;
    case ForceMode::Acceleration:
      _pendingAcceleration += force;
      break;
    case ForceMode::Impulse:
      velocity += force / SafeMass();
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void Rigidbody::OnEnable() { CurrentPhysics().Register(this); }

void Rigidbody::OnDisable() {
  if (_physics) _physics->Unregister(this);
}

}  // namespace gd
