// Named animation parameters (bool, float, int, trigger) and a rig: the root transform of the model it animates.
// There are no clips: game code reads the parameters, through `onAnimate` or directly, and poses the rig itself.
//
// Parameters are created by content or by the first Set of a name. Reading a name that was never set gives
// false / 0. Setting a parameter as a different type than it has logs a warning and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace gd {

class Transform;
class GameObject;

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

class Animator : public Component {
 public:
  // A stable id for a parameter name, so hot code can skip the string (same name, same id, on every run).
  static int StringToHash(std::string_view name);

  void SetBool(std::string_view name, bool value) { Set(StringToHash(name), name, AnimatorParameterType::Bool, value); }
  void SetBool(int id, bool value) { Set(id, {}, AnimatorParameterType::Bool, value); }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const { return Get(id, AnimatorParameterType::Bool) != 0; }

  void SetFloat(std::string_view name, float value) {
    Set(StringToHash(name), name, AnimatorParameterType::Float, value);
  }
  void SetFloat(int id, float value) { Set(id, {}, AnimatorParameterType::Float, value); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const { return static_cast<float>(Get(id, AnimatorParameterType::Float)); }

  void SetInteger(std::string_view name, int value) {
    Set(StringToHash(name), name, AnimatorParameterType::Int, value);
  }
  void SetInteger(int id, int value) { Set(id, {}, AnimatorParameterType::Int, value); }
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const { return static_cast<int>(Get(id, AnimatorParameterType::Int)); }

  // A trigger stays set until the code that reacts to it consumes or resets it.
  void SetTrigger(std::string_view name) { Set(StringToHash(name), name, AnimatorParameterType::Trigger, 1); }
  void SetTrigger(int id) { Set(id, {}, AnimatorParameterType::Trigger, 1); }
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  bool IsTriggerSet(std::string_view name) const { return GetBool(StringToHash(name)); }
  // True once per SetTrigger: reads the trigger and clears it.
  bool ConsumeTrigger(std::string_view name) { return ConsumeTrigger(StringToHash(name)); }
  bool ConsumeTrigger(int id);

  bool HasParameter(std::string_view name) const { return Find(StringToHash(name)) != nullptr; }
  // Declares a parameter with its type and default value (as content does); an existing one keeps its value.
  void AddParameter(std::string_view name, AnimatorParameterType type, double value = 0);

  // The model root the animator poses; nullptr when none is set.
  Transform* rig() const;
  void SetRig(Transform* root);
  GameObject*& rigObjectSlot() { return _rigObject; }  // for the content reader's reference resolution

  void Update() override;

  bool rigEnabled = true;
  float rigWeight = 1;  // 0..1, how strongly procedural poses apply
  float speed = 1;      // playback speed procedural code should honour
  // Called every Update while the animator is enabled, with the frame's game-time step scaled by `speed`.
  std::function<void(Animator&, float deltaTime)> onAnimate;

 private:
  struct Parameter {
    int id;
    std::string name;
    AnimatorParameterType type;
    double value;  // bools and triggers as 0 / 1; a double holds every int exactly
  };
  const Parameter* Find(int id) const;
  Parameter* Find(int id);
  // Reads as `type` (bools also read triggers); a missing parameter or another type gives 0.
  double Get(int id, AnimatorParameterType type) const;
  void Set(int id, std::string_view name, AnimatorParameterType type, double value);
  std::string Describe(int id, std::string_view name) const;

  std::vector<Parameter> _parameters;
  GameObject* _rigObject = nullptr;
};

}  // namespace gd
