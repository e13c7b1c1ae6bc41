// Registers the content type names of this folder's components: the race cars, the result platform's controller,
// its triggers, the selector rings, the selection areas' pulse, the race controls and the power equaliser banner.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterRacingComponents(gd::ComponentRegistry& registry);

}  // namespace game
