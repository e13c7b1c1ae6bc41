#include "platform/input/Input.h"

namespace gd {

void Input::BeginFrame(double) {}
void Input::EndFrame() {}

}  // namespace gd
