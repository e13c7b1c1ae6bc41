/*
 * Ties a backend to the engine's render step through a callback that looks up the main camera anew
 * each frame, so a change of main camera takes effect at the next draw without hooking again.
 */
#include "platform/render/RenderBackend.h"

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace gd {

void CollectVisibleRenderers(const Scene& scene, std::vector<Renderer*>& out) {
  out.clear();
  for (Renderer* r : scene.FindObjectsOfType<Renderer>()) out.push_back(r);
}

void NullRenderBackend::Draw(const Scene& scene, const Camera& camera) {
  ++_frames;
  _lastCamera = &camera;
  CollectVisibleRenderers(scene, _scratch);
  _lastRendererCount = static_cast<int>(_scratch.size());
}

void UseRenderBackend(Engine& engine, RenderBackend* backend) {
  if (!backend) {
    engine.SetRenderer(nullptr);
    return;
  }
  // `warned` lives in the callback, hence `mutable`; it resets once a camera is found, so each
  // later gap warns once again.
  engine.SetRenderer([&engine, backend, warned = false]() mutable {
    Camera* camera = Camera::main(engine.scene());
    if (!camera) {
      if (!warned) Log::Warning("render: no enabled camera in the scene; nothing is drawn");
      warned = true;
      return;
    }
    warned = false;
    backend->Draw(engine.scene(), *camera);
  });
}

}  // namespace gd
