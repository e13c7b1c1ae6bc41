// Base of the colliders: a trigger flag, the world bounds and the queries trigger callbacks make on `other`.
// A collider takes part in physics while it is enabled on an active object; it registers itself with the current
// engine's physics when that starts and unregisters when it stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/physics/Bounds.h"
#include "platform/scene/Component.h"

namespace gd {

class Physics;
class Rigidbody;

class Collider : public Component {
 public:
  // A trigger reports enter / exit; two colliders that are both solid report nothing (there is no collision
  // response). A change takes effect at the next physics step.
  bool isTrigger() const { return _isTrigger; }
  void SetTrigger(bool on) {
    if (on == _isTrigger) return;
    _isTrigger = on;
    Changed();
  }

  // The box in world space, from the transform's position, rotation and lossy scale.
  virtual Bounds bounds() const = 0;

  // The rigid body on this object or the nearest parent, or nullptr.
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Tells physics the box or the flag changed: only colliders that did are looked at by the next step.
  void Changed();

 private:
  friend class Physics;
  // The world box worked out afresh; physics asks only after a move or a change it was told of.
  virtual Bounds ComputeBounds() const = 0;

  bool _isTrigger = false;
  Physics* _physics = nullptr;  // where it is registered, while it is
  std::uint32_t _slot = 0;      // its entry there
  std::uint32_t _id = 0;        // given at first registration; orders pairs so callbacks run in a stable order
  std::uint32_t _heldIn = 0;    // the physics' hold mark when its transform was last known to hold it
};

}  // namespace gd
