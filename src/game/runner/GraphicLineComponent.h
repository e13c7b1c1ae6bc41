// Registers the graphic line's content type name.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

// "GraphicLineController": field "duration" (seconds, above 0).
void RegisterGraphicLineComponent(gd::ComponentRegistry& registry);

}  // namespace game
