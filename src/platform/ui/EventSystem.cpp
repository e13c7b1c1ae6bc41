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
#include "platform/ui/UiKinds.h"

namespace gd {

// The UI components of a scene, sorted out again only when a UI kind comes or goes, from the scene's own list of
// those: a level makes and returns thousands of pooled objects that are none. Per object that holds any, the hit
// test finds them with a hash look-up instead of a dynamic_cast over every component of every object it passes (a
// tap's frame cost several steady frames that way); what changes often (activity, enabled flags, the tree, the
// raycast switches) is read live at the tap. The lists keep their room, so touches are allocation-free.
struct EventSystem::Lookups {
  struct Part {
    Component* component;
    std::uint8_t kinds;  // UiKind flags
  };
  struct Holder {
    const GameObject* object = nullptr;
    RectTransform* rect = nullptr;  // the first on the object
    Canvas* canvas = nullptr;       // the first on the object
    std::uint32_t first = 0, count = 0;  // its parts, in component order
  };

  std::uint64_t version = 0;
  std::vector<Canvas*> canvases;  // creation order, active or not
  std::vector<Selectable*> selectables;
  std::vector<Holder> holders;
  std::vector<Part> parts;
  std::vector<std::uint32_t> slots;  // open addressing over holders: index + 1, 0 for a free slot
  std::uint32_t mask = 0;
  std::vector<Canvas*> shown;  // scratch: the active root canvases of one hit test, bottom first

  static std::size_t SlotOf(const GameObject* o, std::uint32_t mask) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(o) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  const Holder* Find(const GameObject* o) const {
    if (slots.empty()) return nullptr;
    for (std::size_t i = SlotOf(o, mask);; i = (i + 1) & mask) {
      const std::uint32_t at = slots[i];
      if (!at) return nullptr;
      if (holders[at - 1].object == o) return &holders[at - 1];
    }
  }

  void Refresh(const Scene& scene) {
    const std::vector<Component*>& found = scene.Watched(IsUiKind);
    if (version == scene.watchedVersion()) return;
    version = scene.watchedVersion();
    canvases.clear();
    selectables.clear();
    holders.clear();
    std::uint32_t size = 16;
    while (size < found.size() * 2) size *= 2;
    slots.assign(size, 0);
    mask = size - 1;
    // First the holders and how many parts each has, then the parts in place: creation order is component order
    // on one object.
    for (Component* c : found) {
      const std::uint8_t kinds = UiKindsOf(*c);
      if (kinds & kUiCanvas) canvases.push_back(static_cast<Canvas*>(c));
      if (kinds & kUiSelectable) selectables.push_back(static_cast<Selectable*>(c));
      const GameObject* o = c->gameObject();
      std::size_t i = SlotOf(o, mask);
      while (slots[i] && holders[slots[i] - 1].object != o) i = (i + 1) & mask;
      if (!slots[i]) {
        holders.push_back({o});
        slots[i] = static_cast<std::uint32_t>(holders.size());
      }
      Holder& h = holders[slots[i] - 1];
      ++h.count;
      if ((kinds & kUiRect) && !h.rect) h.rect = static_cast<RectTransform*>(c);
      if ((kinds & kUiCanvas) && !h.canvas) h.canvas = static_cast<Canvas*>(c);
    }
    std::uint32_t next = 0;
    for (Holder& h : holders) {
      h.first = next;
      next += h.count;
      h.count = 0;
    }
    parts.resize(next);
    for (Component* c : found) {
      Holder& h = const_cast<Holder&>(*Find(c->gameObject()));
      parts[h.first + h.count++] = {c, UiKindsOf(*c)};
    }
  }

  // The top-most raycast target under the point in this subtree. Drawing goes a parent before its children and
  // earlier siblings before later ones, so the walk goes the other way and stops at the first target that holds
  // the point: a tap on a button near the top looks at little more than what is drawn over it.
  const Holder* TopTargetAt(const GameObject& o, Vector2 screenPoint) const {
    if (!o.activeInHierarchy()) return nullptr;
    const Holder* h = Find(&o);
    bool target = false;
    if (h) {
      for (std::uint32_t i = h->first; i < h->first + h->count; ++i) {
        const Part& p = parts[i];
        if (!p.component->enabled()) continue;
        if ((p.kinds & kUiGroup) && !static_cast<const CanvasGroup*>(p.component)->blocksRaycasts) return nullptr;
        if (((p.kinds & kUiImage) && static_cast<const Image*>(p.component)->raycastTarget) ||
            ((p.kinds & kUiText) && static_cast<const Text*>(p.component)->raycastTarget) ||
            (p.kinds & kUiSelectable))
          target = true;
      }
    }
    const std::vector<Transform*>& children = o.transform().children();
    for (auto c = children.rbegin(); c != children.rend(); ++c)
      if (const Holder* hit = TopTargetAt(*(*c)->gameObject(), screenPoint)) return hit;
    return target && h->rect && h->rect->ContainsScreenPoint(screenPoint) ? h : nullptr;
  }

  bool IsRootCanvas(const Canvas& c) const {
    for (const Transform* t = c.transform()->parent(); t; t = t->parent())
      if (const Holder* h = Find(t->gameObject()); h && h->canvas) return false;
    return true;
  }

  // The first enabled selectable on the object or the nearest ancestor that has one.
  Selectable* OwnerOf(const GameObject& o) const {
    for (const Transform* t = &o.transform(); t; t = t->parent())
      if (const Holder* h = Find(t->gameObject()))
        for (std::uint32_t i = h->first; i < h->first + h->count; ++i)
          if ((parts[i].kinds & kUiSelectable) && parts[i].component->enabled())
            return static_cast<Selectable*>(parts[i].component);
    return nullptr;
  }

  // Selectable::IsInteractable, with the canvas groups found here.
  bool IsInteractable(const Selectable& s) const {
    if (!s.interactable || !s.isActiveAndEnabled()) return false;
    for (const Transform* t = s.transform(); t; t = t->parent())
      if (const Holder* h = Find(t->gameObject()))
        for (std::uint32_t i = h->first; i < h->first + h->count; ++i)
          if ((parts[i].kinds & kUiGroup) && parts[i].component->enabled() &&
              !static_cast<const CanvasGroup*>(parts[i].component)->interactable)
            return false;
    return true;
  }
};

// For the static queries (a bot asks before every tap): versions are never reused, so one cache serves any scene.
EventSystem::Lookups& EventSystem::SharedLookups() {
  static Lookups lookups;
  return lookups;
}

Selectable* EventSystem::HitTestIn(const Scene& scene, Vector2 screenPoint, Lookups& lookups) {
  lookups.Refresh(scene);
  const RectTransform::ReadOnlyPass reading;
  std::vector<Canvas*>& canvases = lookups.shown;
  canvases.clear();
  for (Canvas* c : lookups.canvases)
    if (c->isActiveAndEnabled() && lookups.IsRootCanvas(*c)) canvases.push_back(c);
  // Insertion sort: stable like std::stable_sort, which takes a buffer from the heap; there are a handful.
  for (std::size_t i = 1; i < canvases.size(); ++i)
    for (std::size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
      std::swap(canvases[j - 1], canvases[j]);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const Lookups::Holder* top = lookups.TopTargetAt(*(*it)->gameObject(), screenPoint);
    if (!top) continue;
    // The top-most target decides: a press on a label or image inside a button belongs to the button.
    Selectable* s = lookups.OwnerOf(*top->object);
    return s && lookups.IsInteractable(*s) ? s : nullptr;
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
  // Watched from the first canvas on, while the scene is small, not first at a touch among a level's objects.
  scene.Watch(IsUiKind);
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
