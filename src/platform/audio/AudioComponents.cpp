#include "platform/scene/ComponentRegistry.h"

namespace gd {

void RegisterAudioComponents(ComponentRegistry&) {}

}  // namespace gd
