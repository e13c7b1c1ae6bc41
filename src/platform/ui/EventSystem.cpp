/*
 * Turns touches into clicks by hit-testing the scene's canvases, and supplies input with hooks for
 * scripted use. A new press stores its finger id on the selectable it hits; the matching release
 * looks that selectable up again, hit-tests once more and clicks only if the same one is found.
 * The installed pointer hook keeps its search results between touches, while the public static
 * calls search afresh. Both work alike, because the pending press lives on the selectable and not
 * in the cache.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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
  // Returning here drops the object together with its whole subtree, so a child cannot opt back
  // in.
  for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
    if (g->enabled() && !g->blocksRaycasts) return;
  if (IsRaycastTarget(o)) out.push_back(&o);
  for (Transform* child : o.transform().children()) CollectTargets(*child->gameObject(), out);
}

}  // namespace

// The canvases and selectables of a scene, active or not, found again only when its objects or components change:
// searching every component of the scene at each touch cost more than the rest of the frame.
struct EventSystem::Lookups {
  // Starts at the largest 64-bit value so that the first Refresh sees a mismatch and searches,
  // unless the scene's version is that very number.
  std::uint64_t version = ~std::uint64_t{0};
  std::vector<Canvas*> canvases;
  std::vector<Selectable*> selectables;

  void Refresh(const Scene& scene) {
    if (version == scene.version()) return;
    version = scene.version();
    canvases = scene.FindObjectsOfType<Canvas>(true);
    selectables = scene.FindObjectsOfType<Selectable>(true);
  }
};

Selectable* EventSystem::HitTestIn(const Scene& scene, Vector2 screenPoint, Lookups& lookups) {
  lookups.Refresh(scene);
  std::vector<Canvas*> canvases;
  for (Canvas* c : lookups.canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
  // The sort must be stable: the reverse walk below then puts the later-found canvas on top when
  // two sort orders are equal.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<GameObject*> targets;
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    targets.clear();
    CollectTargets(*(*it)->gameObject(), targets);
    for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
      if (!(*t)->GetComponent<RectTransform>()->ContainsScreenPoint(screenPoint)) continue;
      // The top-most target decides: a press on a label or image inside a button belongs to the button.
      Selectable* s = nullptr;
      // The nearest enabled selectable on the target or its ancestors owns the press.
      for (const Transform* p = &(*t)->transform(); p && !s; p = p->parent())
        for (Selectable* candidate : p->gameObject()->GetComponents<Selectable>())
          if (candidate->enabled()) {
            s = candidate;
            break;
          }
      // The search ends at the first target under the point, even when it yields nothing: a plain
      // image or a non-interactable button still covers the buttons beneath it.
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
    // Cleared before the hit test, so a release elsewhere also ends the press without a click.
    s->_pressedFinger = -1;
    if (HitTestIn(scene, touch.position, lookups) == s) s->Click();
    // Leaving straight after the click means the list is not walked further, whatever the click
    // handler did to the scene.
    break;
  }
  // A release is not consumed even when it clicked; only a press that hit something returns true.
  return false;
}

void EventSystem::Install(Scene& scene, Input& input) {
  // The first install wins, so enabling further canvases on the same input changes nothing.
  if (input.hasUiHooks()) return;
  // The hooks hold this bare pointer and do not keep the scene alive, so they must not be called
  // once it is gone.
  Scene* s = &scene;
  UiInputHooks hooks;
  // Copies of this lambda share one cache through the shared pointer.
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
  // Clicks by name without a hit test, so a covered button still responds, but one that is not
  // interactable refuses.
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
  Lookups lookups;
  return HitTestIn(scene, screenPoint, lookups);
}

bool EventSystem::HandlePointer(const Scene& scene, const Touch& touch) {
  Lookups lookups;
  return HandlePointerIn(scene, touch, lookups);
}

Selectable* EventSystem::FindSelectable(const Scene& scene, std::string_view nameOrPath) {
  GameObject* o = scene.Find(nameOrPath);
  if (!o) return nullptr;
  for (Selectable* s : o->GetComponents<Selectable>())
    if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace gd
