/*
 * Gives a grain's rigid body one random vertical impulse, or logs an error when it has none.
 */
#include "game/runner/Grain.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace game {

void Grain::ApplyForce() {
  gd::Rigidbody* body = GetComponent<gd::Rigidbody>();
  if (!body) {
    gd::Log::Error("Grain.ApplyForce: the grain \"" + gameObject()->name() + "\" has no Rigidbody to push");
    return;
  }
  // An impulse acts through the mass: 2 on a body of mass 0.5 adds 4 units per second.
  body->AddForce({0, gd::Random::Range(-2.0f, 2.0f), 0}, gd::ForceMode::Impulse);
}

}  // namespace game
