// Registers the content type names of every game component: this folder's, then each other folder's, each folder
// once (a folder registers only its own types). Called once at boot, before the main scene is loaded, and by any
// test or tool that loads the game's templates.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterCoreComponents(gd::ComponentRegistry& registry);
void RegisterGameComponents(gd::ComponentRegistry& registry);

}  // namespace game
