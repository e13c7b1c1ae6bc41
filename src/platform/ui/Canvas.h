// A screen-space canvas: the root of a UI tree. It scales a reference resolution (1080 x 1920 portrait) to the
// screen, matching the width, the height or a blend of both, and orders itself against other canvases.
#pragma once

#include <cstdint>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace gd {

enum class CanvasScaleMode { ScaleWithScreenSize, ConstantPixelSize };

class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height; between blends them logarithmically
  int sortOrder = 0;             // higher is drawn, and hit, on top

  // Screen pixels per canvas pixel: the reference fitted to the safe area (CurrentSafeArea).
  float scaleFactor() const;
  // The canvas in canvas pixels: the safe area, so nothing laid out on it goes under a notch or a gesture bar.
  // Without insets: (0, 0, screen width / scale, screen height / scale).
  Rect rect() const;
  Vector2 ScreenToCanvas(Vector2 screenPoint) const { return screenPoint / scaleFactor(); }
  Vector2 CanvasToScreen(Vector2 canvasPoint) const { return canvasPoint * scaleFactor(); }

  // A canvas under another canvas is drawn as part of it and only lays out its own rect.
  bool isRootCanvas() const;
  Canvas* rootCanvas();

  // Installs the UI's pointer pass into input, so a scene with a canvas needs no extra set-up.
  void OnEnable() override;

 private:
  friend class RectTransform;
  // The fit of the reference to the safe area, kept until the safe area or a field above changes: every element's
  // rect on the canvas starts from it.
  struct Fit {
    bool known = false;
    CanvasScaleMode scaleMode{};
    Vector2 referenceResolution;
    float matchWidthOrHeight = 0;
    Rect safe;
    float scale = 1;
    Rect rect;
    std::uint64_t stamp = 0;  // moves on whenever the fit changes
    std::uint64_t checkedInPass = 0;  // the rect transforms' read-only pass in which it was last found up to date
  };
  const Fit& Fitted() const;
  float ComputeScaleFactor(const Rect& safe) const;
  mutable Fit _fit;
};

// The screen size of the current engine's input (the headless default when there is no engine).
Vector2 CurrentScreenSize();
// The screen less the current engine's safe-area insets, in screen pixels. Insets that would leave less than half
// the screen on either axis are not a phone's: the whole screen is used then.
Rect CurrentSafeArea();

}  // namespace gd
