#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterRenderComponents(ComponentRegistry&) {}

}  // namespace gd
