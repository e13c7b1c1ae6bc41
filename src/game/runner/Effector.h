// A grain multiplier: a trigger volume that turns each grain passing through it into 1 + `multiplier` grains,
// the copies dropped at random over its square. A grain is multiplied at most once in its life.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/Component.h"

namespace gd {
class FieldReader;
class Prefab;
}  // namespace gd

namespace game {

class Effector : public gd::Component {
 public:
  void Awake() override;
  // Half of its own x scale.
  void Start() override;
  void OnTriggerEnter(gd::Collider* other) override;

  // Content fields: "multiplier" and "grainTemplate" (a template path such as "Effects/Grain").
  static void Read(Effector& effector, gd::FieldReader& fields);

  int multiplier = 0;
  std::shared_ptr<const gd::Prefab> grainTemplate;
  std::string grainTemplatePath;  // loaded at creation when grainTemplate is not set
  float halfSize = 0;
};

}  // namespace game
