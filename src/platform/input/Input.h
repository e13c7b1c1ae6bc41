// Touch state for the frame: the window, the browser or a script feeds it; the game reads it.
#pragma once

namespace gd {

class Input {
 public:
  // Frame-loop step: apply what arrived since the last frame.
  void BeginFrame(double unscaledTime);
  void EndFrame();
};

}  // namespace gd
