// Tween shortcuts for render components, on the tweening facility's generic value tweens. The component is the
// tween's target, so KillAll(component) stops them and destroying it forgets them.
#pragma once

#include "platform/math/Vector.h"
#include "platform/tween/Tween.h"

namespace gd {

class Camera;
class Renderer;

namespace Tweens {
Tween FieldOfView(Camera* camera, float end, float duration);
// The renderer's tint colour (`color`), which a sprite is drawn in.
Tween RendererColor(Renderer* renderer, Color end, float duration);
// Only the tint's alpha.
Tween RendererAlpha(Renderer* renderer, float end, float duration);
}  // namespace Tweens

}  // namespace gd
