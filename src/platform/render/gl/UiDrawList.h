// The UI of a scene as triangles in screen pixels, ready to draw: every root canvas in sort order, each object of
// a canvas after its parent and earlier siblings (so later ones are on top), images (plain, sprite, filled),
// texts from the font atlas and the on-screen joystick at the finger. Canvas-group alpha multiplies everything
// below the group. Pure CPU work, so it is tested without a GPU.
#pragma once

#include <string>
#include <vector>

#include "platform/math/Vector.h"

namespace gd {
class GameObject;
class Scene;
}  // namespace gd

namespace gd::gl {

class Font;

struct UiVertex {
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 uv;        // texture coordinates, v down (0 at the image's top row)
  Color color;
};

enum class UiTexture { White, Font, Sprite };

// A run of triangles that share one texture.
struct UiBatch {
  UiTexture texture = UiTexture::White;
  std::string sprite;  // for UiTexture::Sprite
  int firstVertex = 0;
  int vertexCount = 0;
};

class UiDrawList {
 public:
  // Rebuilds the list for the scene's canvases on a screen of `screenSize` pixels. `font` may be null (no text).
  void Build(const Scene& scene, Vector2 screenSize, const Font* font);

  const std::vector<UiVertex>& vertices() const { return _vertices; }
  const std::vector<UiBatch>& batches() const { return _batches; }

 private:
  void Visit(const GameObject& object, float parentAlpha, Vector2 offset);
  void Rectangle(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color, UiTexture texture,
                 const std::string& sprite);
  void Triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, UiTexture texture, const std::string& sprite);
  void Batch(UiTexture texture, const std::string& sprite, int vertices);

  std::vector<UiVertex> _vertices;
  std::vector<UiBatch> _batches;
  const Font* _font = nullptr;
  Vector2 _screen;
};

}  // namespace gd::gl
