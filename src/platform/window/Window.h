// The desktop window: GLFW with an OpenGL ES 3.0 context, high-DPI aware (the framebuffer may have more pixels than
// the window has screen units). It feeds the mouse (as finger 0) and the keyboard into gd::Input, flipping y so
// that screen pixels count from the bottom-left like everywhere else in the engine, and lifts every finger and key
// when it loses focus.
#pragma once

#include <memory>
#include <string>

namespace gd {
class Input;
}

namespace gd::window {

struct WindowOptions {
  int width = 540;  // screen units; the framebuffer is larger on high-DPI screens
  int height = 960;
  std::string title = "Gear Dash";
  bool resizable = true;
};

// Whether there is a display to open a window on ($DISPLAY or $WAYLAND_DISPLAY set).
bool HasDisplay();

class Window {
 public:
  // Opens the window and makes its GL context current; null with `error` saying why.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds this window's mouse and keys into `input` (nullptr stops it).
  void Attach(Input* input) { _input = input; }

  void PollEvents();
  // Sleeps until an event arrives or `seconds` pass (while paused).
  void WaitEvents(double seconds);
  void SwapBuffers();
  // 1: wait for the display's refresh; 0: as fast as possible.
  void SetSwapInterval(int interval);

  bool shouldClose() const;
  // Paused: minimised, or the focus went to another window (a window that never had focus is not paused, as under
  // a display without a window manager).
  bool paused() const { return _iconified || (_hadFocus && !_focused); }
  void FramebufferSize(int& width, int& height) const;

  // Seconds since GLFW started, from a monotonic clock.
  static double Now();

  // Moves, presses or releases the left button of the desktop's pointer at a framebuffer pixel (bottom-left origin)
  // through the display server, as a user's mouse would (X11's XTest extension, as xdotool does): the events come
  // back through PollEvents like real ones. False (and nothing done) where the server cannot (no XTest, Wayland,
  // the browser).
  enum class PointerAction { Move, Press, Release };
  bool DrivePointer(PointerAction action, float x, float y);

 private:
  struct Callbacks;
  Window() = default;
  void PointerAt(double x, double y, int kind);  // kind: 0 down, 1 move, 2 up
  void Release();                                // lifts the mouse and every key

  void* _handle = nullptr;  // GLFWwindow
  Input* _input = nullptr;
  bool _mouseDown = false;
  bool _focused = false, _hadFocus = false, _iconified = false;
};

}  // namespace gd::window
