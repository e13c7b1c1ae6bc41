// Shows one of the character's two models and points the animator at that model's rig.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace gd {
class Animator;
class FieldReader;
class GameObject;
}  // namespace gd

namespace game {

class CharacterModelController : public gd::Component {
 public:
  std::vector<gd::GameObject*> avatars;  // the rig root of each model, index 0 and 1
  std::vector<gd::GameObject*> models;   // the two model objects

  // Model 1 when `select` is above 0, else model 0.
  void SetCharacterModel(int select);
  void Toggle();
  bool toggled() const { return _toggled; }

  void Awake() override;

  // Content fields: "models" and "avatars", each a list of two object paths.
  static void Read(CharacterModelController& controller, gd::FieldReader& fields);

 private:
  gd::Animator* _modelAnimator = nullptr;
  bool _toggled = false;
};

}  // namespace game
