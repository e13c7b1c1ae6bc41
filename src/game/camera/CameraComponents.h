// Registers the content type names of this folder's components.
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

// "CameraFollow": fields "sharpness" (float) and "player" (a reference to the runner's object, optional).
void RegisterCameraComponents(gd::ComponentRegistry& registry);

}  // namespace game
