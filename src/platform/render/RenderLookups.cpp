/*
 * Sorts the components that drawing needs into one list per kind. Classify turns a component's
 * type into a bit mask; IsRenderLookup uses that mask to tell the scene what to watch, and Refresh
 * uses it to pick the lists. Refresh rebuilds them only when the scene's watched version differs
 * from the one stored.
 */
#include "platform/render/RenderLookups.h"


#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/WorldText.h"

namespace gd {
namespace {

// One bit per kind, so a mask can hold several: a MeshRenderer gives 8 + 1 = 9. All eight bits are
// taken; another kind needs a wider type here and in the functions returning the mask.
enum Kinds : std::uint8_t {
  kMesh = 1,
  kSprite = 2,
  kLine = 4,
  kRenderer = 8,
  kCamera = 16,
  kParticles = 32,
  kLabel = 64,
  kCanvas = 128,
};

std::uint8_t Classify(const Component& c) {
  std::uint8_t k = 0;
  if (dynamic_cast<const Renderer*>(&c)) {
    k |= kRenderer;
    if (dynamic_cast<const MeshRenderer*>(&c))
      k |= kMesh;
    else if (dynamic_cast<const SpriteRenderer*>(&c))
      k |= kSprite;
    else if (dynamic_cast<const LineRenderer*>(&c))
      k |= kLine;
  }
  if (dynamic_cast<const Camera*>(&c)) k |= kCamera;
  if (dynamic_cast<const ParticleEffect*>(&c)) k |= kParticles;
  if (dynamic_cast<const WorldText*>(&c)) k |= kLabel;
  if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
  return k;
}

std::uint8_t KindsOf(const Component& c) { return KindsPerType<Classify>(c); }

bool IsRenderLookup(const Component& c) { return KindsOf(c) != 0; }

}  // namespace

void RenderLookups::Refresh(const Scene& scene) {
  // The scene keeps the components of these kinds as they come and go, in creation order; only they are sorted here.
  const std::vector<Component*>& found = scene.Watched(IsRenderLookup);
  if (_version == scene.watchedVersion()) return;
  _version = scene.watchedVersion();
  renderers.clear();
  cameras.clear();
  particles.clear();
  labels.clear();
  canvases.clear();
  for (Component* c : found) {
    const std::uint8_t k = KindsOf(*c);
    if (!k) continue;
    // A renderer with none of the three shape bits, mask 8, is listed as Other rather than
    // dropped.
    if (k & kRenderer)
      renderers.push_back({static_cast<Renderer*>(c), k & kMesh     ? RenderKind::Mesh
                                                      : k & kSprite ? RenderKind::Sprite
                                                      : k & kLine   ? RenderKind::Line
                                                                    : RenderKind::Other});
    // The static_casts hold because Classify sets each bit only after a dynamic_cast to that same
    // type succeeded.
    if (k & kCamera) cameras.push_back(static_cast<Camera*>(c));
    if (k & kParticles) particles.push_back(static_cast<ParticleEffect*>(c));
    if (k & kLabel) labels.push_back(static_cast<WorldText*>(c));
    if (k & kCanvas) canvases.push_back(static_cast<Canvas*>(c));
  }
}

}  // namespace gd
