// Touch state for the frame: the window, the browser or a script feeds pointer events; the game reads touches.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y up (hosts whose windows count from
// the top flip y). The mouse is finger 0. Events that arrive between frames are applied at BeginFrame, so every
// reader sees the same touches for the whole frame, fixed steps included.
//
// A press that begins on an interactable button is consumed by the UI: it never appears in the gameplay touch list
// (touchCount, GetTouch) for its whole life. The UI plugs in through UiInputHooks, so input needs none of its types.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"

namespace gd {

class GameObject;
class Joystick;
class ScriptedInput;
struct InputEvent;

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Keyboard keys the desktop and browser hosts report.
enum class Key { Left, Right, Up, Down, A, D, W, S, Space, N, Enter, Escape, Count };
// What the keys mean to the game: steering and walking axes, and one-press actions.
//   Horizontal axis: Left / A = -1, Right / D = +1.   Vertical axis: Down / S = -1, Up / W = +1.
//   ShiftUp = Space, ShiftDown = Down, Nitrous = N, Submit = Enter, Back = Escape.
enum class InputAxis { Horizontal, Vertical };
enum class InputAction { ShiftUp, ShiftDown, Nitrous, Submit, Back };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // movement since the previous frame, pixels; zero in the frame it began
  TouchPhase phase = TouchPhase::Began;
  // Movement since the previous physics step, pixels: the frames without a step add up, and the first step of a
  // frame takes it all (the frame's later steps see zero). What a physics step steers by, at any frame rate.
  Vector2 stepDeltaPosition{};
};

// What the UI layer installs into input.
struct UiInputHooks {
  // Sees every touch each frame before gameplay does; returning true for a touch in its Began phase consumes it.
  std::function<bool(const Touch&)> pointer;
  // The screen centre of the active button or toggle with this name or path; false when there is none.
  std::function<bool(std::string_view name, Vector2& screenCentre)> locate;
  // Invokes the click of the named button or toggle when it is active and interactable; false otherwise.
  std::function<bool(std::string_view name)> click;
  // Screen pixels per canvas pixel for the canvas that holds `object` (1 when it is on none).
  std::function<float(const GameObject& object)> canvasScale;
};

// Screen pixels kept clear on each side: a notch, rounded corners, a gesture bar. The UI lays out inside them.
struct SafeInsets {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const SafeInsets&) const = default;
};

class Input {
 public:
  static constexpr int kDefaultScreenWidth = 1080;
  static constexpr int kDefaultScreenHeight = 1920;
  // At most this many fingers are followed at once (more than any phone reports); a press beyond them is ignored.
  static constexpr int kMaxFingers = 10;
  // The largest finger id a recording keeps.
  static constexpr int kMaxFingerId = 1000000;
  // At most this many pointer events wait between two frames; more are dropped (the first time with a warning), so a flood of
  // events cannot make every frame slower.
  static constexpr std::size_t kMaxQueuedEvents = 4096;

  Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // Host side: pointer events, applied at the next BeginFrame in the order they arrived.
  void PointerDown(int fingerId, Vector2 position);
  void PointerMove(int fingerId, Vector2 position);
  void PointerUp(int fingerId, Vector2 position);
  // Lifts every finger where it is (the window lost focus, the page was hidden).
  void ReleaseAll();
  void SetScreenSize(int width, int height);
  // Negative insets are refused with an error; the last good ones stay.
  void SetSafeInsets(SafeInsets insets);
  // The host stops play (the page was hidden, the window lost focus, the graphics context went): the handler the
  // host set runs at once. Seen by the tap like any other call, so a replay pauses where the play did. `reason` is
  // the host's own number (0 to kMaxHostPauseReason), passed on as it is.
  static constexpr int kMaxHostPauseReason = 255;
  void HostPause(int reason);
  void SetHostPauseHandler(std::function<void(int reason)> handler) { _hostPause = std::move(handler); }
  // Keyboard, applied at the next BeginFrame like pointer events. A key pressed and released between two frames
  // still reads as pressed in the next one.
  void KeyDown(Key key);
  void KeyUp(Key key);

  // Game side: the touches not consumed by the UI, oldest first.
  int touchCount() const { return static_cast<int>(_gameplay.size()); }
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return _gameplay; }
  // Every touch, consumed ones included.
  const std::vector<Touch>& allTouches() const { return _all; }
  bool IsConsumed(int fingerId) const;
  // The movement of the first gameplay finger lifted since the last physics step that no step has used (it was
  // lifted in a frame without one): the next step steers by it as if the finger were still down.
  Vector2 liftedStepDelta() const { return _liftedSinceStep; }
  int screenWidth() const { return _screenWidth; }
  int screenHeight() const { return _screenHeight; }
  const SafeInsets& safeInsets() const { return _safeInsets; }

  // Keyboard: held this frame, pressed this frame, released this frame.
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  // -1, 0 or 1 from the held keys (both directions held read 0).
  float GetAxis(InputAxis axis) const;
  // The action's key went down this frame.
  bool GetActionDown(InputAction action) const;

  // UI side.
  void SetUiHooks(UiInputHooks hooks) { _ui = std::move(hooks); }
  const UiInputHooks& uiHooks() const { return _ui; }
  bool hasUiHooks() const { return static_cast<bool>(_ui.pointer); }
  // Screen pixels per canvas pixel for `object`'s canvas.
  float CanvasScaleFor(const GameObject& object) const;

  // Sees every host-side call above as it arrives (InputRecording.h); a focus loss is one ReleaseAll, not the
  // releases it makes. Empty: none.
  void SetTap(std::function<void(const InputEvent&)> tap) { _tap = std::move(tap); }

  // Scripted input: the script is fed at the start of every frame with the unscaled time.
  void Play(std::unique_ptr<ScriptedInput> script);
  ScriptedInput* script() const { return _script.get(); }

  // Joysticks register while enabled, so their values are current before the fixed steps read them.
  void AddJoystick(Joystick* joystick);
  void RemoveJoystick(Joystick* joystick);

  // Frame-loop step: apply what arrived since the last frame.
  void BeginFrame(double unscaledTime);
  // After each physics step: the touches' movement has been used.
  void EndFixedStep();
  void EndFrame();

 private:
  enum class EventKind { Down, Move, Up };
  struct Event {
    EventKind kind;
    int fingerId;
    Vector2 position;
  };
  struct Tracked {
    Touch touch;
    Vector2 previous;
    Vector2 sinceStep;  // movement no physics step has used yet
    bool consumed = false;
  };

  Vector2 _liftedSinceStep;
  bool _warnedQueueFull = false;

  Tracked* Find(int fingerId);
  void Queue(const Event& e);
  // False when the event must wait for the next frame (a touch begins and ends in different frames).
  bool Apply(const Event& e);

  struct KeyState {
    bool held = false, down = false, up = false;
  };
  void ApplyKeys();

  std::vector<std::pair<Key, bool>> _keyQueue;  // key, pressed
  std::array<KeyState, static_cast<std::size_t>(Key::Count)> _keys{};
  std::vector<Event> _queue;
  std::vector<Tracked> _tracked;  // oldest first
  std::vector<Touch> _all;
  std::vector<Touch> _gameplay;
  std::vector<Joystick*> _joysticks;
  std::unique_ptr<ScriptedInput> _script;
  UiInputHooks _ui;
  std::function<void(const InputEvent&)> _tap;
  std::function<void(int)> _hostPause;
  bool _releasingAll = false;  // the tap sees ReleaseAll, not its releases
  int _screenWidth = kDefaultScreenWidth;
  int _screenHeight = kDefaultScreenHeight;
  SafeInsets _safeInsets;
};

}  // namespace gd
