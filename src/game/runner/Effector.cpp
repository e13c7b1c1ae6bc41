/*
 * Copies grains that enter its trigger. Awake gets the template, Start measures the area, and each
 * entry then checks the grain's mark, sets it and drops the copies. The mark is shared by all
 * effectors, so it also decides what later ones ignore.
 */
#include "game/runner/Effector.h"

#include "game/runner/Grain.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"

namespace game {

void Effector::Read(Effector& effector, gd::FieldReader& fields) {
  fields.Read("multiplier", effector.multiplier);
  fields.Read("grainTemplate", effector.grainTemplatePath);
}

void Effector::Awake() {
  // A template that is already set wins over the path.
  if (grainTemplate || grainTemplatePath.empty() || !gd::Resources::HasCurrent()) return;
  grainTemplate = gd::Resources::Current().LoadTemplate(grainTemplatePath);
  if (!grainTemplate)
    gd::Log::Error("Effector \"" + gameObject()->name() + "\": no grain template \"" + grainTemplatePath + "\"");
}

// Half the x scale serves for z as well, hence a square area.
void Effector::Start() { halfSize = transform()->localScale().x / 2; }

void Effector::OnTriggerEnter(gd::Collider* other) {
  Grain* grain = other ? other->gameObject()->GetComponent<Grain>() : nullptr;
  if (!grain || grain->isCloned) return;
  // Marked before the template check, so a missing template is reported once per grain.
  grain->isCloned = true;
  if (multiplier > 0 && !grainTemplate) {
    gd::Log::Error("Effector \"" + gameObject()->name() + "\" has no grain template to copy");
    return;
  }
  gd::Vector3 p = transform()->position();
  for (int i = 0; i < multiplier; ++i) {
    gd::Vector3 at{gd::Random::Range(p.x - halfSize, p.x + halfSize), p.y,
                   gd::Random::Range(p.z - halfSize, p.z + halfSize)};
    gd::GameObject* copy = gd::Instantiate(*grainTemplate, at, gd::Quaternion::Identity());
    Grain* cloned = copy ? copy->GetComponent<Grain>() : nullptr;
    if (!cloned) {
      gd::Log::Error("Effector \"" + gameObject()->name() + "\": the grain template \"" + grainTemplate->file() +
                     "\" has no Grain on its root");
      // Further copies would come from the same template and fail alike.
      return;
    }
    // An unmarked copy entering this trigger would be multiplied again, and its copies after it.
    cloned->isCloned = true;
    cloned->ApplyForce();
  }
}

}  // namespace game
