// Registers the content type names of this folder's components.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterServiceComponents(gd::ComponentRegistry& registry);

}  // namespace game
