/*
 * Keeps typed parameters in a flat list that is searched by id, the id of a name being its hash.
 * Access by name or by id ends in the same Get and Set, so both reach one entry. Each Update
 * passes the scaled frame step to the callback, if one is set.
 */
#include "platform/render/Animator.h"

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace gd {
namespace {
const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}
}  // namespace

int Animator::StringToHash(std::string_view name) {
  // FNV-1a: fixed across runs and platforms, unlike std::hash.
  std::uint32_t h = 2166136261u;
  // The unsigned char keeps bytes above 127 from being sign-extended, which would make the hash
  // depend on the platform's char.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h);
}

const Animator::Parameter* Animator::Find(int id) const {
  for (const Parameter& p : _parameters)
    if (p.id == id) return &p;
  return nullptr;
}

Animator::Parameter* Animator::Find(int id) {
  for (Parameter& p : _parameters)
    if (p.id == id) return &p;
  return nullptr;
}

std::string Animator::Describe(int id, std::string_view name) const {
  std::string owner = gameObject() ? gameObject()->name() : std::string("?");
  std::string param = !name.empty() ? std::string(name) : "#" + std::to_string(id);
  return "Animator on \"" + owner + "\": parameter \"" + param + "\"";
}

double Animator::Get(int id, AnimatorParameterType type) const {
  const Parameter* p = Find(id);
  if (!p) return 0;
  // Only a bool read crosses types: it sees a trigger, while a float read of an int parameter
  // gives 0.
  bool compatible =
      p->type == type || (type == AnimatorParameterType::Bool && p->type == AnimatorParameterType::Trigger);
  return compatible ? p->value : 0;
}

void Animator::Set(int id, std::string_view name, AnimatorParameterType type, double value) {
  Parameter* p = Find(id);
  if (!p) {
    // The first Set fixes the type. Growing the vector can move its elements, so a pointer from
    // Find must not be kept across this.
    _parameters.push_back({id, std::string(name), type, value});
    return;
  }
  if (p->type != type) {
    Log::Warning(Describe(id, p->name.empty() ? name : std::string_view(p->name)) + " is a " + TypeName(p->type) +
                 ", not a " + TypeName(type) + "; unchanged");
    return;
  }
  // An entry created by id has no name until a Set by name supplies it for later warnings.
  if (p->name.empty()) p->name = std::string(name);
  p->value = value;
}

void Animator::AddParameter(std::string_view name, AnimatorParameterType type, double value) {
  // An existing entry keeps its type too, even if another is asked for here.
  if (Find(StringToHash(name))) return;
  _parameters.push_back({StringToHash(name), std::string(name), type, value});
}

void Animator::ResetTrigger(int id) {
  Parameter* p = Find(id);
  if (p && p->type == AnimatorParameterType::Trigger) p->value = 0;
}

bool Animator::ConsumeTrigger(int id) {
  Parameter* p = Find(id);
  // The value is a flag, not a count: two SetTrigger calls before one consume yield a single true.
  if (!p || p->type != AnimatorParameterType::Trigger || p->value == 0) return false;
  p->value = 0;
  return true;
}

Transform* Animator::rig() const { return _rigObject ? &_rigObject->transform() : nullptr; }

void Animator::SetRig(Transform* root) { _rigObject = root ? root->gameObject() : nullptr; }

void Animator::Update() {
  if (onAnimate) onAnimate(*this, CurrentTime().deltaTime * speed);
}

}  // namespace gd
