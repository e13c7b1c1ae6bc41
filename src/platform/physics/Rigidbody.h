// A minimal rigid body: velocity, gravity and forces, integrated at each physics step before the trigger pass.
// It moves its object's transform; there is no rotation and no collision response.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class Physics;

enum class ForceMode {
  Force,           // mass-scaled, spread over the next step
  Acceleration,    // not mass-scaled, spread over the next step
  Impulse,         // mass-scaled, at once
  VelocityChange,  // not mass-scaled, at once
};

class Rigidbody : public Component {
 public:
  Vector3 velocity{0, 0, 0};
  bool useGravity = true;
  // Moved only by its transform: no gravity, velocity or forces.
  bool isKinematic = false;
  float mass = 1;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  float SafeMass() const;

  Physics* _physics = nullptr;
  Vector3 _pendingAcceleration{0, 0, 0};  // from Force / Acceleration since the last step
};

}  // namespace gd
