#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace gd {
namespace {

bool IsRaycastTarget(const GameObject& o) {
  if (!o.GetComponent<RectTransform>()) return false;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) return true;
    if (auto* text = dynamic_cast<const Text*>(c.get()); text && text->raycastTarget) return true;
    if (dynamic_cast<const Selectable*>(c.get())) return true;
  }
  return false;
}

// Draw order: a parent before its children, earlier siblings before later ones.
void CollectTargets(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled() && !g->blocksRaycasts) return;
  if (IsRaycastTarget(o)) out.push_back(&o);
  for (Transform* child : o.transform().children()) CollectTargets(*child->gameObject(), out);
}

}  // namespace

void EventSystem::Install(Scene& scene, Input& input) {
  if (input.hasUiHooks()) return;
  Scene* s = &scene;
  UiInputHooks hooks;
  hooks.pointer = [s](const Touch& touch) { return HandlePointer(*s, touch); };
  hooks.locate = [s](std::string_view name, Vector2& centre) {
    Selectable* sel = FindSelectable(*s, name);
    RectTransform* r = sel ? sel->GetComponent<RectTransform>() : nullptr;
    if (!r) return false;
    centre = r->screenRect().center();
    return true;
  };
  hooks.click = [s](std::string_view name) {
    Selectable* sel = FindSelectable(*s, name);
    if (!sel || !sel->IsInteractable()) return false;
    sel->Click();
    return true;
  };
  hooks.canvasScale = [](const GameObject& object) {
    Canvas* c = object.GetComponentInParent<Canvas>();
    return c ? c->rootCanvas()->scaleFactor() : 1.0f;
  };
  input.SetUiHooks(std::move(hooks));
}

void EventSystem::OnEnable() { Install(gameObject()->scene(), Engine::Current().input()); }

Selectable* EventSystem::HitTest(const Scene& scene, Vector2 screenPoint) {
  std::vector<Canvas*> canvases = scene.FindObjectsOfType<Canvas>();
  std::erase_if(canvases, [](Canvas* c) { return !c->isRootCanvas(); });
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<GameObject*> targets;
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    targets.clear();
    CollectTargets(*(*it)->gameObject(), targets);
    for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
      if (!(*t)->GetComponent<RectTransform>()->ContainsScreenPoint(screenPoint)) continue;
      // The top-most target decides: a press on a label or image inside a button belongs to the button.
      Selectable* s = nullptr;
      for (const Transform* p = &(*t)->transform(); p && !s; p = p->parent())
        for (Selectable* candidate : p->gameObject()->GetComponents<Selectable>())
          if (candidate->enabled()) {
            s = candidate;
            break;
          }
      return s && s->IsInteractable() ? s : nullptr;
    }
  }
  return nullptr;
}

bool EventSystem::HandlePointer(const Scene& scene, const Touch& touch) {
  if (touch.phase == TouchPhase::Began) {
    Selectable* hit = HitTest(scene, touch.position);
    if (!hit) return false;
    hit->_pressedFinger = touch.fingerId;
    return true;
  }
  if (touch.phase != TouchPhase::Ended) return false;
  for (Selectable* s : scene.FindObjectsOfType<Selectable>()) {
    if (s->_pressedFinger != touch.fingerId) continue;
    s->_pressedFinger = -1;
    if (HitTest(scene, touch.position) == s) s->Click();
    break;
  }
  return false;
}

Selectable* EventSystem::FindSelectable(const Scene& scene, std::string_view nameOrPath) {
  GameObject* o = scene.Find(nameOrPath);
  if (!o) return nullptr;
  for (Selectable* s : o->GetComponents<Selectable>())
    if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace gd
