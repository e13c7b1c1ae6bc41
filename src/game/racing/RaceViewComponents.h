// Registers the content type names of the race's screen views: the race controls and the power equaliser banner.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterRaceViewComponents(gd::ComponentRegistry& registry);

}  // namespace game
