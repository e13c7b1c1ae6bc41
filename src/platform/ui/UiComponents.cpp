#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterUiComponents(ComponentRegistry&) {}

}  // namespace gd
