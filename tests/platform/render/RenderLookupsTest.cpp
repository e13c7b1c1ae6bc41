#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderLookups.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/WorldText.h"

namespace gd {
namespace {

template <class T>
bool Holds(const std::vector<T*>& list, const void* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool HoldsRenderer(const RenderLookups& l, const Renderer* r, RenderKind kind) {
  return std::any_of(l.renderers.begin(), l.renderers.end(),
                     [&](const RenderLookups::Drawn& d) { return d.renderer == r && d.kind == kind; });
}

// The lists are kept between frames, so what matters is that they follow the scene: what is made after a refresh
// is found, what is destroyed is dropped, inactive ones stay listed (the renderer skips them per frame), and the
// scene's order is kept (it is the drawing order).
TEST(RenderLookups, FollowTheSceneAsComponentsComeAndGo) {
  Engine engine;
  Scene& scene = engine.scene();
  RenderLookups lookups;
  lookups.Refresh(scene);
  EXPECT_TRUE(lookups.renderers.empty());

  GameObject* a = scene.CreateObject("A");
  auto* mesh = a->AddComponent<MeshRenderer>();
  auto* fx = a->AddComponent<ParticleEffect>();
  GameObject* b = scene.CreateObject("B");
  auto* sprite = b->AddComponent<SpriteRenderer>();
  auto* line = b->AddComponent<LineRenderer>();
  auto* label = b->AddComponent<WorldText>();
  GameObject* c = scene.CreateObject("C");
  auto* camera = c->AddComponent<Camera>();
  auto* canvas = c->AddComponent<Canvas>();
  c->SetActive(false);

  lookups.Refresh(scene);
  ASSERT_EQ(lookups.renderers.size(), 3u);
  EXPECT_EQ(lookups.renderers[0].renderer, mesh);  // the scene's order
  EXPECT_TRUE(HoldsRenderer(lookups, mesh, RenderKind::Mesh));
  EXPECT_TRUE(HoldsRenderer(lookups, sprite, RenderKind::Sprite));
  EXPECT_TRUE(HoldsRenderer(lookups, line, RenderKind::Line));
  EXPECT_TRUE(Holds(lookups.particles, fx));
  EXPECT_TRUE(Holds(lookups.labels, label));
  EXPECT_TRUE(Holds(lookups.cameras, camera));  // inactive, still listed
  EXPECT_TRUE(Holds(lookups.canvases, canvas));

  scene.Destroy(b);  // outside a frame: at once
  GameObject* d = scene.CreateObject("D");
  auto* later = d->AddComponent<MeshRenderer>();
  lookups.Refresh(scene);
  ASSERT_EQ(lookups.renderers.size(), 2u);
  EXPECT_EQ(lookups.renderers[1].renderer, later);
  EXPECT_TRUE(lookups.labels.empty());
  EXPECT_EQ(lookups.particles.size(), 1u);
}

TEST(RenderLookups, MainCameraFollowsADestroyedOneAndANewScene) {
  auto engine = std::make_unique<Engine>();
  Camera* first = engine->scene().CreateObject("First")->AddComponent<Camera>();
  GameObject* main = engine->scene().CreateObject("Main");
  main->SetTag(Camera::kMainCameraTag);
  Camera* tagged = main->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(engine->scene()), tagged);
  engine->scene().Destroy(main);
  EXPECT_EQ(Camera::main(engine->scene()), first);

  // Another world: the kept list must not answer with the old one's camera.
  engine = std::make_unique<Engine>();
  EXPECT_EQ(Camera::main(engine->scene()), nullptr);
  Camera* fresh = engine->scene().CreateObject("Fresh")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(engine->scene()), fresh);
}

}  // namespace
}  // namespace gd
