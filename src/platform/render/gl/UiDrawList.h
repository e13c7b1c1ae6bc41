// The UI of a scene as triangles in screen pixels, ready to draw: every root canvas in sort order, each object of
// a canvas after its parent and earlier siblings (so later ones are on top), images (plain, sprite, filled),
// texts from the font atlas and the on-screen joystick at the finger. Canvas-group alpha multiplies everything
// below the group. Pure CPU work, so it is tested without a GPU.
#pragma once

#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/gl/Font.h"
#include "platform/ui/RectTransform.h"

namespace gd {
class Text;
class Canvas;
class GameObject;
class Scene;
}  // namespace gd

namespace gd::gl {

class Font;
struct GlyphQuad;

// The box that laid-out glyphs cover; `glyphs` must not be empty.
Rect GlyphBounds(const std::vector<GlyphQuad>& glyphs);

struct UiVertex {
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 uv;        // texture coordinates, v down (0 at the image's top row)
  Color color;
};

enum class UiTexture { White, Font, Sprite };

// A text as it was laid out: the box its glyphs cover (screen pixels, origin bottom-left) and the colour drawn.
struct DrawnText {
  const GameObject* object = nullptr;
  std::string text;
  Rect bounds;
  Color color;  // canvas-group alpha applied
  bool world = false;  // a world label (drawn by the renderer, not by the UI list)
  float depth = 0;     // a world label's distance ahead of the camera
};

// A button or toggle on screen, where a finger presses it.
struct DrawnButton {
  const GameObject* object = nullptr;
  Rect bounds;
  bool interactable = false;
};

// A run of triangles that share one texture.
struct UiBatch {
  UiTexture texture = UiTexture::White;
  const std::string* sprite = nullptr;  // for UiTexture::Sprite: the image's sprite name, kept until the UI changes
  int firstVertex = 0;
  int vertexCount = 0;
};

class UiDrawList {
 public:
  // Rebuilds the list for the scene's canvases on a screen of `screenSize` pixels. `font` may be null (no text).
  void Build(const Scene& scene, Vector2 screenSize, const Font* font);
  // The same from the scene's canvases, active or not, in the scene's order (RenderLookups keeps them).
  void Build(const std::vector<Canvas*>& canvases, Vector2 screenSize, const Font* font);

  const std::vector<UiVertex>& vertices() const { return _vertices; }
  const std::vector<UiBatch>& batches() const { return _batches; }
  // What the list holds as text and buttons, for layout checks; texts are listed even while not drawn.
  const std::vector<DrawnText>& texts() const { return _texts; }
  const std::vector<DrawnButton>& buttons() const { return _buttons; }
  // The boxes of the images drawn opaque (alpha 0.95 or more), which hide what lies under them.
  const std::vector<Rect>& panels() const { return _panels; }
  // Off: texts are laid out and listed but not drawn (the picture the texts are read against).
  void SetDrawText(bool on) { _drawText = on; }

 private:
  void Visit(const GameObject& object, float parentAlpha, Vector2 offset);
  void Rectangle(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, UiTexture texture,
                 const std::string& sprite);
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, UiTexture texture, const std::string& sprite);
  void Batch(UiTexture texture, const std::string& sprite, int vertices);

  std::vector<UiVertex> _vertices;
  std::vector<UiBatch> _batches;
  std::vector<DrawnText> _texts;
  std::vector<DrawnButton> _buttons;
  std::vector<Rect> _panels;
  std::vector<Canvas*> _roots;  // scratch: the root canvases being drawn
  // The texts as last laid out, in the order they were drawn: a steady UI draws the same texts in the same boxes
  // each frame, so each finds its glyphs in its slot instead of wrapping and placing them again.
  struct Laid {
    const Text* text = nullptr;
    std::string string;
    float size = 0;
    TextAlignment alignment{};
    Rect box;
    std::vector<GlyphQuad> glyphs;
  };
  const std::vector<GlyphQuad>& LaidOut(const Text& text, float size, Rect box);
  std::vector<Laid> _laid;
  std::size_t _laidCount = 0;  // slots used this frame
  bool _drawText = true;
  const Font* _font = nullptr;
  Vector2 _screen;
  Rect _safe;           // the screen less the safe-area insets
  bool _insets = false;  // whether there are any
  bool _clipping = false;  // what is drawn now is cut to the safe area (all but backgrounds)
};

}  // namespace gd::gl
