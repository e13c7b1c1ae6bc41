#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Current.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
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

bool IsUiLookup(const Component& c) {
  return dynamic_cast<const Canvas*>(&c) || dynamic_cast<const Selectable*>(&c);
}

}  // namespace

// The canvases and selectables of a scene, active or not, sorted out again only when a canvas or selectable comes
// or goes, from the scene's own list of those: a level makes and returns thousands of pooled objects that are
// neither, and searching them at each touch cost more than the rest of the frame. The scratch lists keep touches
// allocation-free.
struct EventSystem::Lookups {
  std::uint64_t version = 0;
  std::vector<Canvas*> canvases;
  std::vector<Selectable*> selectables;
  std::vector<Canvas*> shown;  // scratch: the active root canvases of one hit test, bottom first
  std::vector<GameObject*> targets;

  void Refresh(const Scene& scene) {
    const std::vector<Component*>& found = scene.Watched(IsUiLookup);
    if (version == scene.watchedVersion()) return;
    version = scene.watchedVersion();
    canvases.clear();
    selectables.clear();
    for (Component* c : found) {
      if (auto* canvas = dynamic_cast<Canvas*>(c)) canvases.push_back(canvas);
      if (auto* selectable = dynamic_cast<Selectable*>(c)) selectables.push_back(selectable);
    }
  }
};

// For the static queries (a bot asks before every tap): versions are never reused, so one cache serves any scene.
EventSystem::Lookups& EventSystem::SharedLookups() {
  static Lookups lookups;
  return lookups;
}

Selectable* EventSystem::HitTestIn(const Scene& scene, Vector2 screenPoint, Lookups& lookups) {
  lookups.Refresh(scene);
  std::vector<Canvas*>& canvases = lookups.shown;
  std::vector<GameObject*>& targets = lookups.targets;
  canvases.clear();
  for (Canvas* c : lookups.canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
  // Insertion sort: stable like std::stable_sort, which takes a buffer from the heap; there are a handful.
  for (std::size_t i = 1; i < canvases.size(); ++i)
    for (std::size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
      std::swap(canvases[j - 1], canvases[j]);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    targets.clear();
    CollectTargets(*(*it)->gameObject(), targets);
    for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
      if (!(*t)->GetComponent<RectTransform>()->ContainsScreenPoint(screenPoint)) continue;
      // The top-most target decides: a press on a label or image inside a button belongs to the button.
      Selectable* s = nullptr;
      for (const Transform* p = &(*t)->transform(); p && !s; p = p->parent())
        for (const auto& component : p->gameObject()->components())
          if (auto* candidate = dynamic_cast<Selectable*>(component.get()); candidate && candidate->enabled()) {
            s = candidate;
            break;
          }
      return s && s->IsInteractable() ? s : nullptr;
    }
  }
  return nullptr;
}

bool EventSystem::HandlePointerIn(const Scene& scene, const Touch& touch, Lookups& lookups) {
  if (touch.phase == TouchPhase::Began) {
    Selectable* hit = HitTestIn(scene, touch.position, lookups);
    if (!hit) return false;
    hit->_pressedFinger = touch.fingerId;
    return true;
  }
  if (touch.phase != TouchPhase::Ended) return false;
  lookups.Refresh(scene);
  for (Selectable* s : lookups.selectables) {
    if (!s->isActiveAndEnabled() || s->_pressedFinger != touch.fingerId) continue;
    s->_pressedFinger = -1;
    if (HitTestIn(scene, touch.position, lookups) == s) s->Click();
    break;
  }
  return false;
}

void EventSystem::Install(Scene& scene, Input& input) {
  // Watched from the first canvas on, while the scene is small, not first at a touch among a level's objects.
  scene.Watch(IsUiLookup);
  if (input.hasUiHooks()) return;
  Scene* s = &scene;
  UiInputHooks hooks;
  hooks.pointer = [s, lookups = std::make_shared<Lookups>()](const Touch& touch) {
    return HandlePointerIn(*s, touch, *lookups);
  };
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

void EventSystem::OnEnable() { Install(gameObject()->scene(), CurrentInput()); }

Selectable* EventSystem::HitTest(const Scene& scene, Vector2 screenPoint) {
  return HitTestIn(scene, screenPoint, SharedLookups());
}

bool EventSystem::HandlePointer(const Scene& scene, const Touch& touch) {
  return HandlePointerIn(scene, touch, SharedLookups());
}

Selectable* EventSystem::FindSelectable(const Scene& scene, std::string_view nameOrPath) {
  GameObject* o = scene.Find(nameOrPath);
  if (!o) return nullptr;
  for (Selectable* s : o->GetComponents<Selectable>())
    if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace gd
