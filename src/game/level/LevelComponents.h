// Registers the content type names of this folder's components: the platforms, the pools and the generator. The
// templates the catalogue loads also carry other folders' components; RegisterGameComponents registers them all.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterLevelComponents(gd::ComponentRegistry& registry);

}  // namespace game
