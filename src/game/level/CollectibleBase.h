// Stand-in for the pick-ups until the runner folder brings their behaviour: only what the pool and the generator
// touch (the pooled flag, the value, the kind). Move these classes there when it does.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"

namespace game {

enum class CollectibleType : std::int32_t {
  NUTRITIVE = 0,
  REDUCTIVE = 1,
  KEY = 2,
};

class CollectibleBase : public gd::Component {
 public:
  bool Active() const { return _active; }
  std::int32_t Value() const { return _value; }
  virtual game::CollectibleType CollectibleType() const = 0;

  void Activate();
  void Deactivate();
  void SetValue(std::int32_t value) { _value = value; }

 private:
  bool _active = false;
  std::int32_t _value = 0;
};

class NutritiveCollectible : public CollectibleBase {
 public:
  game::CollectibleType CollectibleType() const override { return game::CollectibleType::NUTRITIVE; }
};

class ReductiveCollectible : public CollectibleBase {
 public:
  game::CollectibleType CollectibleType() const override { return game::CollectibleType::REDUCTIVE; }
};

class KeyCollectible : public CollectibleBase {
 public:
  game::CollectibleType CollectibleType() const override { return game::CollectibleType::KEY; }
};

}  // namespace game
