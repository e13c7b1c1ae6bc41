// Lets the remote-settings service override tuning values of the configuration. Stand-in: one instance, made by
// the composition root (or the first Instance call); the dependency check, defaults, fetch and messaging come with
// the remote-settings work, so IsInitialized stays false and the configuration keeps its own values.
#pragma once

#include <memory>

#include "game/core/GameStatics.h"

namespace game {

class RemoteConfigManager {
 public:
  static RemoteConfigManager& Instance();

  bool IsInitialized() const { return _isInitialized; }
  static int ConstructedCount() { return _constructed; }  // instances made since the last ResetStatics

  RemoteConfigManager(const RemoteConfigManager&) = delete;
  RemoteConfigManager& operator=(const RemoteConfigManager&) = delete;

 private:
  RemoteConfigManager();

  bool _isInitialized = false;

  static inline std::unique_ptr<RemoteConfigManager> instance;
  static inline int _constructed = 0;
  static inline StaticReset _reset{[] {
    instance.reset();
    _constructed = 0;
  }};
};

}  // namespace game
