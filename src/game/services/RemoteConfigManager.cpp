#include "game/services/RemoteConfigManager.h"

#include "game/core/CallTrace.h"

namespace game {

RemoteConfigManager& RemoteConfigManager::Instance() {
  if (!instance) instance.reset(new RemoteConfigManager());
  return *instance;
}

RemoteConfigManager::RemoteConfigManager() {
  ++_constructed;
  CallTrace::Record("RemoteConfigManager()");
}

}  // namespace game
