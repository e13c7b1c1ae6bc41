#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterPhysicsComponents(ComponentRegistry&) {}

}  // namespace gd
