// The UI's input pass. Each frame, before gameplay reads input, every new press is hit-tested top-most first:
// canvases by sort order (later ones on top for equal orders), and inside a canvas later siblings and children over
// earlier ones. Raycast targets are images and texts with raycastTarget set, and buttons and toggles themselves;
// a subtree under a canvas group with blocksRaycasts off is skipped. When the top-most target belongs to an
// interactable button or toggle, the press is consumed and releasing it over the same one clicks it; otherwise the
// press goes to gameplay as usual.
//
// Canvases install the pass when they are enabled; an EventSystem object does the same for scenes that want one.
#pragma once

#include <string_view>

#include "platform/input/Input.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace gd {

class Scene;
class Selectable;

class EventSystem : public Component {
 public:
  // Installs the pass and the scripted-input helpers into `input` unless a UI is already installed there.
  static void Install(Scene& scene, Input& input);

  // The selectable the top-most raycast target under the screen point belongs to, when it is interactable.
  static Selectable* HitTest(const Scene& scene, Vector2 screenPoint);
  // The pass for one touch; true consumes a new press.
  static bool HandlePointer(const Scene& scene, const Touch& touch);
  // The active button or toggle at this object name or path; nullptr when there is none.
  static Selectable* FindSelectable(const Scene& scene, std::string_view nameOrPath);

  void OnEnable() override;

 private:
  // What the installed pass keeps between touches (EventSystem.cpp).
  struct Lookups;
  static Lookups& SharedLookups();
  static Selectable* HitTestIn(const Scene& scene, Vector2 screenPoint, Lookups& lookups);
  static bool HandlePointerIn(const Scene& scene, const Touch& touch, Lookups& lookups);
};

}  // namespace gd
