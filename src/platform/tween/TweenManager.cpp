#include "platform/tween/TweenManager.h"

namespace gd {

void TweenManager::Update(float, float) {}
void TweenManager::Forget(const void*) {}
std::size_t TweenManager::ActiveCount() const { return 0; }

}  // namespace gd
