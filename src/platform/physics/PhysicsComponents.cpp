/*
 * Registers the two physics component types with a reader each, which takes a field's current
 * value, lets content replace it and writes it back.
 */
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {

namespace {
void ReadEnabled(Component& c, FieldReader& f) {
  bool enabled = c.enabled();
  if (f.Read("enabled", enabled)) c.SetEnabled(enabled);
}
}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<BoxCollider>("BoxCollider", [](BoxCollider& c, FieldReader& f) {
    Vector3 center = c.center();
    if (f.Read("center", center)) c.SetCenter(center);
    Vector3 size = c.size();
    if (f.Read("size", size)) {
      // Zero extents pass; one negative axis rejects the whole size, so the collider keeps the
      // size it had.
      if (size.x < 0 || size.y < 0 || size.z < 0)
        f.Error("size", "must not be negative");
      else
        c.SetSize(size);
    }
    bool trigger = c.isTrigger();
    if (f.Read("isTrigger", trigger)) c.SetTrigger(trigger);
    ReadEnabled(c, f);
  });
  registry.Register<Rigidbody>("Rigidbody", [](Rigidbody& b, FieldReader& f) {
    f.Read("velocity", b.velocity);
    float mass = b.mass;
    if (f.Read("mass", mass)) {
      // Negated so that NaN, which fails every comparison, is rejected along with zero and
      // negatives; the old mass then stays.
      if (!(mass > 0))
        f.Error("mass", "must be above 0");
      else
        b.mass = mass;
    }
    f.Read("useGravity", b.useGravity);
    f.Read("isKinematic", b.isKinematic);
    ReadEnabled(b, f);
  });
}

}  // namespace gd
