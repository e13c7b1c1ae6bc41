// The opponent's model in one paint, shown on its own stand (the variant mode of the result platform).
#pragma once

#include <cstdint>

namespace gd {
struct Material;
class Transform;
}  // namespace gd

namespace game {

struct OpponentCarVariant {
  std::int32_t id = 0;
  gd::Transform* car = nullptr;  // a copy of the opponent's model
  gd::Material* variant = nullptr;

  // Every renderer below `car` draws with `variant`.
  void ApplyMaterial() const;
};

}  // namespace game
