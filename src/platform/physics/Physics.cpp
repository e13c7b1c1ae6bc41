#include "platform/physics/Physics.h"

namespace gd {

void Physics::Step(float) {}
void Physics::Forget(const void*) {}

}  // namespace gd
