// Registers the content type names of this folder's components (platforms, and the stand-ins the templates use).
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterLevelComponents(gd::ComponentRegistry& registry);

}  // namespace game
