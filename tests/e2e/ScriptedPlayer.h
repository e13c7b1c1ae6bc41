// A scripted player for whole-level runs: one finger on the screen, used as a thumb would be. It swipes the runner
// to the track's right edge, walks the character with the on-screen joystick toward a point of the world by looking
// at where both are each frame, and taps on-screen buttons where they are shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "game/runner/CharacterMovementController.h"
#include "platform/input/Joystick.h"
#include "platform/math/Vector.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "support/TestWorld.h"

namespace game::e2e {

class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(test::TestWorld& world) : _world(world) {}

  // The run, with input already on: quick swipes to the right, the last one held, until `ended()` (the end of the
  // track) or a minute has passed; then the finger comes up. The right edge of the first level has pick-ups but
  // no gate, so the runner is never pushed back.
  void RunInTheRightEdgeLane(const std::function<bool()>& ended) {
    gd::Vector2 finger;
    for (int swipe = 0; swipe < 9; ++swipe) {
      if (swipe > 0) {
        _world.Release(finger);
        _world.Step();
      }
      finger = {140, 500};
      _world.Press(finger);
      _world.Step();
      for (int i = 0; i < 10; ++i) {
        finger.x += 90;
        _world.Move(finger);
        _world.Step();
      }
    }
    for (int frame = 0; frame < 60 * 60 && !ended(); ++frame) _world.Step();
    _world.Release(finger);
    _world.Step();
  }

  // Presses the joystick's area and drags toward `target` on the ground each frame (full deflection, easing off
  // within a few steps of it), until the character is within `within` of it or `seconds` pass; then lets go.
  // `eachFrame` runs after every frame of the walk. Returns whether it got there.
  bool WalkTo(const gd::Transform& target, float within, double seconds,
              const std::function<void()>& eachFrame = nullptr) {
    gd::Joystick* joystick = _world.Get<gd::Joystick>();
    if (!joystick || !joystick->gameObject()->activeInHierarchy()) {
      ADD_FAILURE() << "no joystick on screen to walk with";
      return false;
    }
    auto* area = joystick->GetComponent<gd::RectTransform>();
    const gd::Vector2 centre = area->screenRect().center();
    // Screen pixels for a full deflection: the joystick's range is in canvas pixels.
    const float reach = joystick->handleRange * area->scaleFactor();
    const float slowDown = _world.Character()->CharacterMovementController->circularSpeed() * 0.1f;
    gd::Transform* character = _world.Character()->transform();

    _world.Press(centre);
    _world.Step();
    EXPECT_EQ(_world.engine().input().touchCount(), 1) << "the press on the joystick reaches the game";
    bool arrived = false;
    for (int frame = 0; frame < seconds * 60; ++frame) {
      const gd::Vector3 from = character->position(), to = target.position();
      gd::Vector2 gap{to.x - from.x, to.z - from.z};
      const float distance = gap.Magnitude();
      if (distance <= within) {
        arrived = true;
        break;
      }
      // The camera looks along +z from behind, so screen right is +x and screen up is +z.
      const float pull = std::min(1.0f, distance / slowDown);
      _world.Move(centre + gap / distance * (pull * reach));
      _world.Step();
      if (eachFrame) eachFrame();
    }
    _world.Release(centre);
    _world.Step();
    return arrived;
  }

  // Taps the middle of the named button as shown on screen. False when it is not shown and interactable or
  // something else lies on top of it there.
  bool TapButton(std::string_view name) {
    gd::Selectable* button = gd::EventSystem::FindSelectable(_world.engine().scene(), name);
    if (!button || !button->interactable || !button->gameObject()->activeInHierarchy()) return false;
    auto* rect = button->GetComponent<gd::RectTransform>();
    if (!rect) return false;
    const gd::Vector2 at = rect->screenRect().center();
    if (gd::EventSystem::HitTest(_world.engine().scene(), at) != button) return false;
    _world.Tap(at);
    return true;
  }

 private:
  test::TestWorld& _world;
};

}  // namespace game::e2e
