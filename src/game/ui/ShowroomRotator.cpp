/*
 * Scales the turn by frame time so the rate doesn't depend on frame rate: at speed 10, a 0.02 s
 * frame adds 0.2 degrees.
 */
#include "game/ui/ShowroomRotator.h"

#include "platform/core/Engine.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/Transform.h"

namespace game {

void ShowroomRotator::Read(ShowroomRotator& rotator, gd::FieldReader& fields) { fields.Read("speed", rotator.speed); }

void ShowroomRotator::Update() {
  if (!_isStarted) return;
  transform()->Rotate({0, speed * gd::Engine::Current().time().deltaTime, 0}, gd::Space::Self);
}

}  // namespace game
