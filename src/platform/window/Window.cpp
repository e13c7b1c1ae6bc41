/*
 * Opens GLFW windows and translates their events into calls on the attached Input. PollEvents or
 * WaitEvents makes GLFW call the static functions in Callbacks, which find their Window through
 * the GLFW user pointer and pass mouse events on to PointerAt and keys straight to the Input.
 * Losing the focus or being minimised goes through Release, which also makes the rest of an
 * interrupted drag be ignored. A count of open windows decides when GLFW itself is shut down.
 * DrivePointer runs the other way, turning a framebuffer position back into a desktop one.
 */
#include "platform/window/Window.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#ifndef __EMSCRIPTEN__
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// From glfw3native.h, which would also want the Xrandr headers for nothing we use.
extern "C" Display* glfwGetX11Display(void);
#endif

namespace gd::window {
namespace {

GLFWwindow* Handle(void* h) { return static_cast<GLFWwindow*>(h); }

// Key::Count is the answer for a key without a mapping, and KeyEvent drops it. Both Enter keys map
// to the same Key.
Key MapKey(int key) {
  switch (key) {
    case GLFW_KEY_LEFT:
      return Key::Left;
    case GLFW_KEY_RIGHT:
      return Key::Right;
    case GLFW_KEY_UP:
      return Key::Up;
    case GLFW_KEY_DOWN:
      return Key::Down;
    case GLFW_KEY_A:
      return Key::A;
    case GLFW_KEY_D:
      return Key::D;
    case GLFW_KEY_W:
      return Key::W;
    case GLFW_KEY_S:
      return Key::S;
    case GLFW_KEY_SPACE:
      return Key::Space;
    case GLFW_KEY_N:
      return Key::N;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      return Key::Enter;
    case GLFW_KEY_ESCAPE:
      return Key::Escape;
    default:
      return Key::Count;
  }
}

// GLFW's calls return only null or false on failure, so the callback keeps the latest error text
// for Open to put in its message.
std::string g_lastGlfwError;
void OnGlfwError(int code, const char* text) { g_lastGlfwError = std::to_string(code) + ": " + (text ? text : ""); }

int g_windows = 0;  // GLFW is terminated with the last window

}  // namespace

// Static members fit GLFW's plain function pointers, and nesting them in Window gives them access
// to its private state.
struct Window::Callbacks {
  static Window* Of(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }
  static void Button(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    Of(w)->PointerAt(x, y, action == GLFW_PRESS ? 0 : 2);
  }
  static void Cursor(GLFWwindow* w, double x, double y) { Of(w)->PointerAt(x, y, 1); }
  static void KeyEvent(GLFWwindow* w, int key, int, int action, int) {
    Window* self = Of(w);
    Key k = MapKey(key);
    // Repeats are dropped, so holding a key down gives a single KeyDown.
    if (!self->_input || k == Key::Count || action == GLFW_REPEAT) return;
    if (action == GLFW_PRESS)
      self->_input->KeyDown(k);
    else
      self->_input->KeyUp(k);
  }
  static void Focus(GLFWwindow* w, int focused) {
    Window* self = Of(w);
    self->_focused = focused != 0;
    // Stays true from the first focus on; paused() uses it to tell a lost focus from one that
    // never came.
    if (focused) self->_hadFocus = true;
    if (!focused) self->Release();
  }
  static void Iconify(GLFWwindow* w, int iconified) {
    Window* self = Of(w);
    self->_iconified = iconified != 0;
    if (iconified) self->Release();
  }
};

// A variable that is set but empty counts as unset.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  // Set before glfwInit, so that a failed start also leaves a text in g_lastGlfwError.
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "the window system could not start (" + g_lastGlfwError + ")";
    return nullptr;
  }
  // Starts from the defaults each time, so the two attempts below differ only in the context
  // creation API.
  auto hints = [&](int creationApi) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, creationApi);
    glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
#ifdef GLFW_SCALE_TO_MONITOR  // the browser's GLFW lacks it; the web host sizes the canvas itself
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#endif
    glfwWindowHint(GLFW_DEPTH_BITS, 0);  // the scene draws into its own depth buffer
  };
  hints(GLFW_NATIVE_CONTEXT_API);
  GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!w) {
    // Some drivers give OpenGL ES contexts only through EGL.
    hints(GLFW_EGL_CONTEXT_API);
    w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  }
  if (!w) {
    error = "no OpenGL ES 3.0 window could be opened (" + g_lastGlfwError + ")";
    // glfwTerminate would destroy the windows that are still open, so it runs here only when there
    // are none.
    if (g_windows == 0) glfwTerminate();
    return nullptr;
  }
  ++g_windows;
  std::unique_ptr<Window> window(new Window());
  window->_handle = w;
  // Must come before the callbacks are installed, since they dereference this pointer. It stays
  // valid while the caller holds the unique_ptr, because moving that does not move the Window.
  glfwSetWindowUserPointer(w, window.get());
  glfwMakeContextCurrent(w);
  glfwSetMouseButtonCallback(w, Callbacks::Button);
  glfwSetCursorPosCallback(w, Callbacks::Cursor);
  glfwSetKeyCallback(w, Callbacks::KeyEvent);
  glfwSetWindowFocusCallback(w, Callbacks::Focus);
  glfwSetWindowIconifyCallback(w, Callbacks::Iconify);
  // Asked for directly, because a focus gained during creation had no callback to report it.
  window->_focused = glfwGetWindowAttrib(w, GLFW_FOCUSED) != 0;
  window->_hadFocus = window->_focused;
  return window;
}

Window::~Window() {
  if (!_handle) return;
  glfwDestroyWindow(Handle(_handle));
  if (--g_windows == 0) glfwTerminate();
}

void Window::Release() {
  // With this cleared, PointerAt ignores later moves and the late button release until the next
  // press.
  _mouseDown = false;
  if (_input) _input->ReleaseAll();
}

void Window::PointerAt(double x, double y, int kind) {
  if (!_input) return;
  // Window units, y down -> framebuffer pixels, y up.
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(Handle(_handle), &ww, &wh);
  glfwGetFramebufferSize(Handle(_handle), &fw, &fh);
  // The factor is 1 for a window without size, which avoids a division by zero. With a 540 x 960
  // window and a 1080 x 1920 framebuffer both factors are 2, so (100, 100) from the top-left
  // becomes (200, 1920 - 200) = (200, 1720).
  float sx = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(fh) / static_cast<float>(wh) : 1;
  Vector2 p{static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
  if (kind == 0) {
    _mouseDown = true;
    _input->PointerDown(0, p);
  } else if (kind == 1) {
    // Finger 0 exists only while the button is down, so hovering is not passed on.
    if (_mouseDown) _input->PointerMove(0, p);
  } else if (_mouseDown) {
    _mouseDown = false;
    _input->PointerUp(0, p);
  }
}

void Window::PollEvents() { glfwPollEvents(); }
void Window::WaitEvents(double seconds) { glfwWaitEventsTimeout(seconds); }
void Window::SwapBuffers() { glfwSwapBuffers(Handle(_handle)); }
// Acts on the context that is current on the calling thread; Open makes the window's context
// current.
void Window::SetSwapInterval(int interval) { glfwSwapInterval(interval); }
bool Window::shouldClose() const { return glfwWindowShouldClose(Handle(_handle)) != 0; }
void Window::FramebufferSize(int& width, int& height) const {
  glfwGetFramebufferSize(Handle(_handle), &width, &height);
}
double Window::Now() { return glfwGetTime(); }

bool Window::DrivePointer(PointerAction action, float x, float y) {
#ifdef __EMSCRIPTEN__
  (void)action, (void)x, (void)y;
  return false;
#else
  Display* display = glfwGetX11Display();
  int event = 0, error = 0, major = 0, minor = 0;
  // Returns before any event is sent, so a failure leaves the pointer where it was.
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
  // Framebuffer pixels, y up -> screen units from the top-left of the window -> the screen.
  GLFWwindow* w = Handle(_handle);
  int ww = 1, wh = 1, fw = 1, fh = 1, left = 0, top = 0;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  glfwGetWindowPos(w, &left, &top);
  // The inverse of PointerAt's scale. With that same window at left 50 and top 30, (200, 1720)
  // becomes (50 + 100, 30 + 100) = (150, 130).
  const float sx = fw > 0 ? static_cast<float>(ww) / static_cast<float>(fw) : 1;
  const float sy = fh > 0 ? static_cast<float>(wh) / static_cast<float>(fh) : 1;
  const int screenX = left + static_cast<int>(std::lround(x * sx));
  const int screenY = top + static_cast<int>(std::lround((static_cast<float>(fh) - y) * sy));
  // The motion goes first so that a press or release happens at the new place; -1 means the screen
  // the pointer is on.
  XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
  if (action != PointerAction::Move) XTestFakeButtonEvent(display, 1, action == PointerAction::Press, CurrentTime);
  // Once the server has handled them, its answers are queued for the next PollEvents.
  XSync(display, False);
  return true;
#endif
}

}  // namespace gd::window
