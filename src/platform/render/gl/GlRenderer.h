// The OpenGL ES 3.0 backend (WebGL 2 under emscripten): draws the scene through a camera and the UI on top.
//
// A frame: the 3D scene goes into an image of the screen size times the quality level's resolution scale (with
// MSAA when the level asks for it); that image is stretched over the output, and the UI is drawn on top at full
// resolution. The output is the window, or a framebuffer of our own when offscreen (screenshots), which Present
// copies onto the window.
//
// What is drawn, in order: opaque meshes (instanced per primitive when the level allows), blob shadows, lines,
// sprites, particles, see-through meshes far to near, world labels facing the camera, then the UI. Needs a current
// GL context for its whole life.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/gl/UiDrawList.h"

namespace gd {
class GameObject;
}

namespace gd::gl {

// The font the UI uses when the content folder has none (DejaVu Sans Bold from the system's fonts).
const char* DefaultFontPath();

// Whether `object` collects the footprint of its renderers into a blob shadow: it has an enabled `BlobShadow`.
bool CastsBlobShadow(const GameObject& object);

class GlRenderer : public RenderBackend {
 public:
  // Finds a sprite description by name ("Ring", "Logos/BMW"); null when there is none.
  using SpriteLoader = std::function<std::shared_ptr<const nlohmann::json>(const std::string& name)>;

  struct Stats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiVertices = 0;
  };

  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and builds the meshes; false with `error` when the context cannot. `fontPath` empty: the
  // default font. A missing font is a warning: text is then not drawn.
  bool Init(const std::string& fontPath, std::string& error);
  // After a lost GL context came back (the browser dropped it in the background, under memory pressure or on a GPU
  // reset): makes every GL object again from what the renderer keeps on the CPU side (shader sources, mesh data,
  // the font atlas, sprite descriptions). The scene itself is untouched. False with `error` when the context cannot.
  bool Restore(std::string& error);

  void SetFramebufferSize(int width, int height);
  void SetSunRotation(Quaternion rotation) { _sun = rotation; }
  void SetSpriteLoader(SpriteLoader loader) { _spriteLoader = std::move(loader); }
  // Draws into a framebuffer of our own, so the pixels can be read back whatever the window system does.
  void SetOffscreen(bool offscreen) { _offscreen = offscreen; }

  void Draw(const Scene& scene, const Camera& camera) override { DrawFrame(scene, &camera); }
  // Without a camera only the clear colour and the UI are drawn.
  void DrawFrame(const Scene& scene, const Camera* camera);
  // Copies the offscreen output onto the window (nothing to do when drawing to the window directly).
  void Present();
  // The last frame's pixels, RGBA with row 0 at the top.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

  const Stats& stats() const { return _stats; }

  // For layout checks: the last frame's texts (the UI's, then the world labels', in screen pixels from the
  // bottom-left) and its buttons. Texts switched off are laid out and listed but not drawn, which gives the
  // picture they are read against.
  void SetDrawText(bool ui, bool world);
  std::vector<DrawnText> drawnTexts() const;
  const std::vector<DrawnButton>& drawnButtons() const;
  const std::vector<Rect>& drawnPanels() const;  // the UI's opaque images

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  Quaternion _sun = Quaternion::Euler(50, -30, 0);
  SpriteLoader _spriteLoader;
  bool _offscreen = false;
  Stats _stats;
};

}  // namespace gd::gl
