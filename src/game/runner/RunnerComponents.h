// Registers the content type names of this folder's components: the character's model switcher, the pick-ups,
// the part gate with its part models, the grain effect and the graphic line ("GraphicLineController": field
// "duration", seconds above 0).
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterRunnerComponents(gd::ComponentRegistry& registry);

}  // namespace game
