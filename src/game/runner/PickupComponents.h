// Registers the content type names of the pick-ups, the part gate with its part models, and the grain effect.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterPickupComponents(gd::ComponentRegistry& registry);

}  // namespace game
