// Registers the content type names of this folder's components (menus, views, the showroom).
#pragma once

#include "platform/scene/ComponentRegistry.h"

namespace game {

void RegisterMenuComponents(gd::ComponentRegistry& registry);

}  // namespace game
