#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterInputComponents(ComponentRegistry&) {}

}  // namespace gd
