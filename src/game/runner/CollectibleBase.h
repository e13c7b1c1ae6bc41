// The pick-ups lying on the track: the common base of money, reductive pick-ups and keys. The pool hands them out
// (Activate) and takes them back (Deactivate); each reacts by itself when the runner touches it and returns itself
// to the pool 0.75 s later.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {
class BoxCollider;
class Collider;
class GameObject;
class ParticleEffect;
}  // namespace gd

namespace game {

class PlayerCharacter;

enum class CollectibleType : std::int32_t {
  NUTRITIVE = 0,
  REDUCTIVE = 1,
  KEY = 2,
};

// A pick-up's visible part turning on each fixed step while the pick-up is handed out (keys spin; money does not).
struct PickupSpin {
  gd::Vector3 degreesPerSecond;  // Euler degrees about the part's own axes
  bool on = false;

  // One fixed step of game time's turn of `part` (nothing while off or without a part).
  void Step(gd::GameObject* part) const;
};

class CollectibleBase : public gd::Component {
 public:
  static constexpr float kDeactivateDelay = 0.75f;

  // True while handed out by the pool.
  bool Active() const { return _active; }
  // Money the pick-up adds or takes; keys do not use it.
  std::int32_t Value() const { return _value; }
  virtual game::CollectibleType CollectibleType() const = 0;

  void Activate();
  void Deactivate();
  // Handed out again while still on (the next level takes it as it lies): reset as a switch off and on would
  // reset it (shown, armed, its effect stopped, a new hand-out), while it keeps its place in physics.
  void Reuse();
  void SetValue(std::int32_t value) { _value = value; }

  // How often the pool has handed this pick-up out; a deferred return to the pool only acts on the hand-out it
  // was made in.
  std::uint32_t handOuts() const { return _handOuts; }

  void Awake() override;
  void OnEnable() override { Rearm(); }

 protected:
  // What every hand-out sets: on each switch-on and each Reuse.
  virtual void Rearm() = 0;
  // The effect its collection plays, if any.
  virtual gd::ParticleEffect* CollectEffect() const { return nullptr; }
  // The player's character that owns `other`, or nullptr: only the runner collects.
  static PlayerCharacter* Runner(gd::Collider* other);
  // On a collection: returns the pick-up to the pool in 0.75 s, unless the pool has taken it back and handed it out
  // again by then (a new level generated right after the collection): pick-ups of a new level stay visible and
  // armed.
  void DeactivateLater();
  void SetTrigger(bool on);
  bool Armed() const;
  static void PlaySound(std::string_view name, bool overPlay);

  gd::BoxCollider* _collider = nullptr;  // the pick-up's volume, taken at creation

 private:
  bool _active = false;
  bool _spent = false;              // collected since its last hand-out
  bool _effectPlaysOnEnable = false;  // its effect restarts on every switch-on
  std::int32_t _value = 0;
  std::uint32_t _handOuts = 0;
};

}  // namespace game
