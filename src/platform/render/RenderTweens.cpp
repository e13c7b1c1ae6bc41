/*
 * Builds tweens that read and write a component's field through a captured raw pointer. Each
 * builder turns away a null component, then sets it as the tween's target; without that,
 * destroying the component would leave the tween with a dangling pointer.
 */
#include "platform/render/RenderTweens.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/tween/TweenManager.h"

namespace gd::Tweens {
namespace {
bool Check(const void* component, const char* what) {
  if (component) return true;
  Log::Error(std::string("Tweens::") + what + ": no component; pass the one whose value should change");
  return false;
}
}  // namespace

// With `keepWidthFromAspect` set, the angle drawn on a narrow screen is wider than the value
// tweened here.
Tween FieldOfView(Camera* camera, float end, float duration) {
  if (!Check(camera, "FieldOfView")) return {};
  return CurrentTweens()
      .To([camera] { return camera->fieldOfView; }, [camera](float f) { camera->fieldOfView = f; }, end, duration)
      .SetTarget(static_cast<const Component*>(camera));
}

Tween RendererColor(Renderer* renderer, Color end, float duration) {
  if (!Check(renderer, "RendererColor")) return {};
  return CurrentTweens()
      .To([renderer] { return renderer->color; }, [renderer](Color c) { renderer->color = c; }, end, duration)
      .SetTarget(static_cast<const Component*>(renderer));
}

// Writes just `a`, so a red, green or blue set elsewhere meanwhile survives; RendererColor writes
// the whole colour, alpha included.
Tween RendererAlpha(Renderer* renderer, float end, float duration) {
  if (!Check(renderer, "RendererAlpha")) return {};
  return CurrentTweens()
      .To([renderer] { return renderer->color.a; }, [renderer](float a) { renderer->color.a = a; }, end, duration)
      .SetTarget(static_cast<const Component*>(renderer));
}

}  // namespace gd::Tweens
