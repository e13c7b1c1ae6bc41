// A pooled obstacle. No kind is defined yet and the generator places none; the pool handles them all the same.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

enum class ObstacleType : std::int32_t {
  TYPE_A = 0,
  TYPE_B = 1,
};

class ObstacleBase : public gd::Component {
 public:
  bool Active() const { return _active; }
  virtual game::ObstacleType ObstacleType() const = 0;
  // Prepares a newly made copy, before the pool attaches it.
  virtual void Init() = 0;

  void Activate();
  void Deactivate();

  std::int32_t Speed = 50;

 protected:
  gd::Transform* _base = nullptr;  // the obstacle's base part, set in the template

 private:
  bool _active = false;
};

}  // namespace game
