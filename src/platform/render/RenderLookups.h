// What the renderer draws from: the scene's renderers (with their kind), cameras, particle effects, world labels and
// canvases, active or not, in the scene's order. Found again only when a component of those kinds comes or goes:
// searching every component of the scene each frame, with a dynamic_cast on each, was most of the frame's cost in
// the browser, and a level keeps thousands of pooled objects that stand still.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/KindsPerType.h"

namespace gd {

class Camera;
class Canvas;
class Component;
class ParticleEffect;
class Renderer;
class Scene;
class WorldText;

enum class RenderKind : std::uint8_t { Mesh, Sprite, Line, Other };

struct RenderLookups {
  struct Drawn {
    Renderer* renderer;
    RenderKind kind;
  };
  std::vector<Drawn> renderers;
  std::vector<Camera*> cameras;
  std::vector<ParticleEffect*> particles;
  std::vector<WorldText*> labels;
  std::vector<Canvas*> canvases;

  // Brings the lists up to date with `scene`; cheap while nothing of those kinds came or went. Versions are never
  // reused, so one set of lists may follow any scene.
  void Refresh(const Scene& scene);
  // Changes whenever the lists do (never the same for two scenes).
  std::uint64_t version() const { return _version; }

 private:
  std::uint64_t _version = 0;
};

}  // namespace gd
