/*
 * Turns pointer and key calls, which may come at any point between frames, into one state per
 * frame. Each call is shown to the tap, if there is one, and queued; BeginFrame applies the queues
 * to _tracked and _keys, offers the touches to the UI, copies them into the lists the game reads
 * and then updates the joysticks. Events that would squeeze a press and its release into one frame
 * stay queued for the next. EndFixedStep must follow each physics step, so that movement is handed
 * out once. Screen size, insets and host pauses skip the queues and act at once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/InputRecording.h"
#include "platform/input/Joystick.h"
#include "platform/input/ScriptedInput.h"

namespace gd {

Input::Input() = default;
// Defined here because destroying the unique_ptr needs the complete ScriptedInput type, which the
// header only declares.
Input::~Input() = default;

void Input::PointerDown(int fingerId, Vector2 position) {
  if (_tap && !_releasingAll) _tap(InputEvent::Pointer(InputEvent::Kind::PointerDown, fingerId, position));
  Queue({EventKind::Down, fingerId, position});
}
void Input::PointerMove(int fingerId, Vector2 position) {
  if (_tap && !_releasingAll) _tap(InputEvent::Pointer(InputEvent::Kind::PointerMove, fingerId, position));
  Queue({EventKind::Move, fingerId, position});
}
void Input::PointerUp(int fingerId, Vector2 position) {
  if (_tap && !_releasingAll) _tap(InputEvent::Pointer(InputEvent::Kind::PointerUp, fingerId, position));
  Queue({EventKind::Up, fingerId, position});
}

void Input::Queue(const Event& e) {
  if (_queue.size() >= kMaxQueuedEvents) {
    if (!_warnedQueueFull)
      Log::Warning("Input: more than " + std::to_string(kMaxQueuedEvents) +
                   " pointer events between two frames; the rest are dropped");
    // Never reset, so the warning appears once in the life of this object, however often the queue
    // fills.
    _warnedQueueFull = true;
    return;
  }
  _queue.push_back(e);
}

void Input::ReleaseAll() {
  if (_tap) _tap(InputEvent::Release());
  _releasingAll = true;
  for (std::size_t k = 0; k < _keys.size(); ++k)
    if (_keys[k].held) KeyUp(static_cast<Key>(k));
  // PointerUp only queues an event, so _tracked does not change while this loop walks it. The
  // fingers read as Ended after a later BeginFrame.
  for (const Tracked& t : _tracked)
    if (t.touch.phase != TouchPhase::Ended) PointerUp(t.touch.fingerId, t.touch.position);
  _releasingAll = false;
}

void Input::SetScreenSize(int width, int height) {
  // The tap gets the call before the check, so it also sees sizes that are refused below.
  if (_tap) _tap(InputEvent::Screen(width, height));
  if (width <= 0 || height <= 0) {
    Log::Error("Input::SetScreenSize: " + std::to_string(width) + "x" + std::to_string(height) +
               " is not a screen size; keeping " + std::to_string(_screenWidth) + "x" + std::to_string(_screenHeight));
    return;
  }
  _screenWidth = width;
  _screenHeight = height;
}

void Input::SetSafeInsets(SafeInsets insets) {
  if (_tap) _tap(InputEvent::Insets(insets));
  if (insets.left < 0 || insets.bottom < 0 || insets.right < 0 || insets.top < 0) {
    Log::Error("Input::SetSafeInsets: negative insets (left " + std::to_string(insets.left) + ", bottom " +
               std::to_string(insets.bottom) + ", right " + std::to_string(insets.right) + ", top " +
               std::to_string(insets.top) + "); keeping the last ones");
    return;
  }
  _safeInsets = insets;
}

void Input::HostPause(int reason) {
  if (reason < 0 || reason > kMaxHostPauseReason) {
    Log::Error("Input::HostPause: reason " + std::to_string(reason) + " is outside 0 to " +
               std::to_string(kMaxHostPauseReason) + "; ignored");
    return;
  }
  // The tap hears of the pause before the handler runs, so any input call the handler makes comes
  // after it in the tap's order.
  if (_tap) _tap(InputEvent::Pause(reason));
  if (_hostPause) _hostPause(reason);
}

void Input::KeyDown(Key key) {
  // Count is not a key; as an index it would lie one past the end of _keys.
  if (key == Key::Count) return;
  if (_tap && !_releasingAll) _tap(InputEvent::Keyboard(InputEvent::Kind::KeyDown, key));
  _keyQueue.emplace_back(key, true);
}
void Input::KeyUp(Key key) {
  if (key == Key::Count) return;
  if (_tap && !_releasingAll) _tap(InputEvent::Keyboard(InputEvent::Kind::KeyUp, key));
  _keyQueue.emplace_back(key, false);
}

bool Input::GetKey(Key key) const { return key != Key::Count && _keys[static_cast<std::size_t>(key)].held; }
bool Input::GetKeyDown(Key key) const { return key != Key::Count && _keys[static_cast<std::size_t>(key)].down; }
bool Input::GetKeyUp(Key key) const { return key != Key::Count && _keys[static_cast<std::size_t>(key)].up; }

float Input::GetAxis(InputAxis axis) const {
  bool negative =
      axis == InputAxis::Horizontal ? GetKey(Key::Left) || GetKey(Key::A) : GetKey(Key::Down) || GetKey(Key::S);
  bool positive =
      axis == InputAxis::Horizontal ? GetKey(Key::Right) || GetKey(Key::D) : GetKey(Key::Up) || GetKey(Key::W);
  // Two keys for the same direction count once: Left with A gives -1, not -2.
  return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

bool Input::GetActionDown(InputAction action) const {
  switch (action) {
    case InputAction::ShiftUp:
      return GetKeyDown(Key::Space);
    case InputAction::ShiftDown:
      return GetKeyDown(Key::Down);
    case InputAction::Nitrous:
      return GetKeyDown(Key::N);
    case InputAction::Submit:
      return GetKeyDown(Key::Enter);
    case InputAction::Back:
      return GetKeyDown(Key::Escape);
  }
  return false;
}

void Input::ApplyKeys() {
  for (KeyState& k : _keys) k.down = k.up = false;
  // A key that went both down and up since the last frame is down this frame and up the next.
  std::vector<std::pair<Key, bool>> later;
  for (auto [key, pressed] : _keyQueue) {
    KeyState& k = _keys[static_cast<std::size_t>(key)];
    bool waiting = false;
    for (auto& l : later) waiting = waiting || l.first == key;
    // Once one event of a key is put off, its later ones wait as well, which keeps their order.
    // Space pressed and released between two frames sets down now and leaves the release in the
    // queue, so up is set next frame.
    if (waiting || (!pressed && k.down)) {
      later.emplace_back(key, pressed);
    } else if (pressed && !k.held) {
      // A repeated press of a key already held matches no branch and is dropped, so down marks
      // only the first one.
      k.held = k.down = true;
    } else if (!pressed && k.held) {
      k.held = false;
      k.up = true;
    }
  }
  _keyQueue = std::move(later);
}

const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    static const Touch none{};
    Log::Error("Input::GetTouch(" + std::to_string(index) + "): only " + std::to_string(touchCount()) +
               " touches this frame; check touchCount() first");
    return none;
  }
  // The reference points into _gameplay, which the next BeginFrame rebuilds; copy the touch to
  // keep it longer.
  return _gameplay[static_cast<std::size_t>(index)];
}

bool Input::IsConsumed(int fingerId) const {
  for (const Tracked& t : _tracked)
    if (t.touch.fingerId == fingerId) return t.consumed;
  return false;
}

float Input::CanvasScaleFor(const GameObject& object) const {
  if (!_ui.canvasScale) return 1.0f;
  float s = _ui.canvasScale(object);
  // Zero, negative and NaN scales all fail this test and become 1, so callers can divide by the
  // result.
  return s > 0 ? s : 1.0f;
}

void Input::Play(std::unique_ptr<ScriptedInput> script) { _script = std::move(script); }

void Input::AddJoystick(Joystick* joystick) {
  // Adding the same joystick twice has no effect. The pointer is not owned, so a joystick must be
  // removed before it is destroyed.
  if (std::find(_joysticks.begin(), _joysticks.end(), joystick) == _joysticks.end()) _joysticks.push_back(joystick);
}

void Input::RemoveJoystick(Joystick* joystick) {
  _joysticks.erase(std::remove(_joysticks.begin(), _joysticks.end(), joystick), _joysticks.end());
}

// The pointer is good only until _tracked grows or is erased from.
Input::Tracked* Input::Find(int fingerId) {
  for (Tracked& t : _tracked)
    if (t.touch.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::Apply(const Event& e) {
  Tracked* t = Find(e.fingerId);
  switch (e.kind) {
    case EventKind::Down:
      if (!t) {
        if (_tracked.size() >= static_cast<std::size_t>(kMaxFingers)) return true;  // one finger too many: ignored
        _tracked.push_back({Touch{e.fingerId, e.position, {}, TouchPhase::Began}, e.position, {}, false});
        return true;
      }
      if (t->touch.phase == TouchPhase::Ended) return false;  // lifted this frame: the new press is next frame's
      t->touch.position = e.position;                         // already down: a missed up, treat as a move
      return true;
    case EventKind::Move:
      if (t && t->touch.phase != TouchPhase::Ended) t->touch.position = e.position;
      return true;  // moves of a finger that is not down (a hovering mouse) mean nothing
    case EventKind::Up:
      if (!t) return true;
      // For a down and an up in the same gap, the touch is Began this frame and the up waits,
      // making it Ended in the next.
      if (t->touch.phase == TouchPhase::Began) return false;  // a touch lives at least one frame
      t->touch.position = e.position;
      t->touch.phase = TouchPhase::Ended;
      return true;
  }
  return true;
}

void Input::BeginFrame(double unscaledTime) {
  // The script goes first, so that what it sends is applied in this same frame.
  if (_script) _script->Feed(*this, unscaledTime);
  ApplyKeys();

  // The first gameplay finger, lifted in a frame without a physics step, leaves its unused movement to the next
  // step.
  const auto first = std::find_if(_tracked.begin(), _tracked.end(), [](const Tracked& t) { return !t.consumed; });
  // If a physics step ran after the finger's last movement, sinceStep is already zero and this
  // adds nothing.
  if (first != _tracked.end() && first->touch.phase == TouchPhase::Ended) _liftedSinceStep += first->sinceStep;
  // Ended touches go only now, so the game could see them for the whole of the frame they ended
  // in.
  std::erase_if(_tracked, [](const Tracked& t) { return t.touch.phase == TouchPhase::Ended; });
  for (Tracked& t : _tracked) {
    t.previous = t.touch.position;
    // Began therefore lasts a single frame; the events and the movement check below may change
    // this phase again.
    t.touch.phase = TouchPhase::Stationary;
  }

  // Events for a finger wait behind that finger's first deferred event, so their order is kept.
  // The lists are kept from frame to frame (the queue swaps with the deferred list rather than taking its memory),
  // so a tap allocates nothing once they have grown.
  thread_local std::vector<Event> deferred;
  thread_local std::vector<int> waiting;
  deferred.clear();
  waiting.clear();
  for (const Event& e : _queue) {
    // Two quick taps of one finger in a single gap (down, up, down, up) spread over four frames:
    // Began, Ended, Began, Ended. Other fingers are not held back by this.
    bool blocked = std::find(waiting.begin(), waiting.end(), e.fingerId) != waiting.end();
    if (blocked || !Apply(e)) {
      deferred.push_back(e);
      if (!blocked) waiting.push_back(e.fingerId);
    }
  }
  std::swap(_queue, deferred);

  for (Tracked& t : _tracked) {
    Touch& touch = t.touch;
    // Several moves in one gap merge: from x 100, moves to 110 and then 130 give one delta of 30.
    touch.deltaPosition = touch.phase == TouchPhase::Began ? Vector2{} : touch.position - t.previous;
    // Only Stationary turns into Moved, so a finger that moves as it lifts stays Ended and still
    // carries its delta.
    if (touch.phase == TouchPhase::Stationary && !(touch.deltaPosition == Vector2{})) touch.phase = TouchPhase::Moved;
    t.sinceStep += touch.deltaPosition;
    // Moves of 4 and then 6 pixels in two frames without a physics step read as 10 here.
    touch.stepDeltaPosition = t.sinceStep;
  }

  if (_ui.pointer) {
    for (Tracked& t : _tracked) {
      bool consume = _ui.pointer(t.touch);
      // Only the answer given in the Began frame counts. The UI is still shown the touch
      // afterwards, but it can neither claim it late nor give it back.
      if (t.touch.phase == TouchPhase::Began && consume) t.consumed = true;
    }
  }

  _all.clear();
  _gameplay.clear();
  for (const Tracked& t : _tracked) {
    _all.push_back(t.touch);
    if (!t.consumed) _gameplay.push_back(t.touch);
  }

  // A joystick may hide another one while tracking; walk a copy.
  std::vector<Joystick*> joysticks = _joysticks;
  // An earlier joystick's Track may have removed this one, so it is looked up again by address
  // before it is used.
  for (Joystick* j : joysticks)
    if (std::find(_joysticks.begin(), _joysticks.end(), j) != _joysticks.end()) j->Track(*this);
}

void Input::EndFixedStep() {
  _liftedSinceStep = {};
  for (Tracked& t : _tracked) t.sinceStep = {};
  // Both lists hold copies of the tracked touches, so each must be cleared too, or a second step
  // in the same frame would use the movement again.
  for (Touch& t : _all) t.stepDeltaPosition = {};
  for (Touch& t : _gameplay) t.stepDeltaPosition = {};
}

void Input::EndFrame() {}

}  // namespace gd
