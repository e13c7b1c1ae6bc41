// What draws a frame. The window host implements it over GL; headless runs and tests use NullRenderBackend.
//
// UseRenderBackend hooks a backend into the engine's render step: each frame it draws the scene through the main
// camera. A frame without an enabled camera draws nothing (warned once until a camera appears).
#pragma once

#include <cstdint>
#include <vector>

namespace gd {

class Camera;
class Engine;
class Renderer;
class Scene;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void Draw(const Scene& scene, const Camera& camera) = 0;
};

// Counts what it would draw.
class NullRenderBackend : public RenderBackend {
 public:
  void Draw(const Scene& scene, const Camera& camera) override;

  std::uint64_t frames() const { return _frames; }
  const Camera* lastCamera() const { return _lastCamera; }
  int lastRendererCount() const { return _lastRendererCount; }

 private:
  std::uint64_t _frames = 0;
  const Camera* _lastCamera = nullptr;
  int _lastRendererCount = 0;
  std::vector<Renderer*> _scratch;
};

// The renderers to draw this frame (enabled, on active objects), in scene order.
void CollectVisibleRenderers(const Scene& scene, std::vector<Renderer*>& out);

// Draws with `backend` at the engine's render step from now on; nullptr stops drawing. The backend must outlive
// its use by the engine.
void UseRenderBackend(Engine& engine, RenderBackend* backend);

}  // namespace gd
