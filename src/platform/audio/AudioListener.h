// Where the game hears from: the backend takes the listener's position and orientation from this object's
// transform (the main camera carries it). One per scene; without one, sound is heard from the origin.
#pragma once

#include "platform/scene/Component.h"

namespace gd {

class AudioListener : public Component {};

}  // namespace gd
