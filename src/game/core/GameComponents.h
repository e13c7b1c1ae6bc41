// Registers the content type names of every game component: this folder's, then each other folder's. Called once
// at boot, before the main scene is loaded.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterCoreComponents(gd::ComponentRegistry& registry);
void RegisterGameComponents(gd::ComponentRegistry& registry);

}  // namespace game
