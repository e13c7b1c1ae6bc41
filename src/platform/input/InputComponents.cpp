/*
 * Registers the joystick under the name "Joystick" with a callback that reads its fields, then
 * reports a handle range or dead zone outside its bounds and puts the default back.
 */
#include "platform/input/Joystick.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterInputComponents(ComponentRegistry& registry) {
  registry.Register<Joystick>("Joystick", [](Joystick& j, FieldReader& f) {
    f.Read("handleRange", j.handleRange);
    f.Read("deadZone", j.deadZone);
    f.Read("backgroundVisible", j.backgroundVisible);
    if (j.handleRange <= 0) {
      f.Error("handleRange", "must be above 0 (canvas pixels)");
      j.handleRange = 128;
    }
    if (j.deadZone < 0 || j.deadZone >= 1) {
      f.Error("deadZone", "must be from 0 up to (not including) 1");
      j.deadZone = 0;
    }
  });
}

}  // namespace gd
