/*
 * Adds a small turn each frame while the started flag is set.
 */
#include "game/ui/ShowroomRotator.h"

#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace game {

void ShowroomRotator::Read(ShowroomRotator& rotator, gd::FieldReader& fields) { fields.Read("speed", rotator.speed); }

void ShowroomRotator::Update() {
  if (!_isStarted) return;
  // Scaled by the frame's time, so the rate does not depend on the frame rate: speed 10 over a
  // 0.02 second frame turns 0.2 degrees.
  transform()->Rotate({0, speed * gd::CurrentTime().deltaTime, 0}, gd::Space::Self);
}

}  // namespace game
