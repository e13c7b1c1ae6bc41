// Puts one soft, dark disc on the ground under an object, as wide as the footprint of the mesh renderers at and
// below it that cast shadows (`Renderer::castShadows`). Templates add it to what should stand on the ground
// (characters, cars, pick-ups); a renderer below several of them belongs to the nearest. Disabling the component
// takes the shadow away. Drawn only at quality levels with shadows.
#pragma once

#include "platform/scene/Component.h"

namespace gd {

class BlobShadow : public Component {};

}  // namespace gd
