// Lets the remote-settings service override fourteen tuning values of the configuration (NameFields) without a new
// build. The composition root creates the one instance; its constructor starts the dependency check, and on
// "available" the manager hands the configuration's current values over as defaults, fetches afresh and, when
// the fetch succeeded, copies the fetched values into GameConfig and logs them. It also logs what the
// push-messaging client reports.
//
// The clients come from gd::Services (the host's choice; tests put fakes there). Every continuation runs on the
// main thread, so GameConfig is only written there.
#pragma once

#include <set>
#include <string_view>

#include <memory>
#include <string>
#include <string_view>

#include "game/base/GameStatics.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/RemoteSettingsClient.h"
#include "platform/time/Task.h"

namespace game {

class RemoteConfigManager {
 public:
  static RemoteConfigManager& Instance();

  // True once the defaults have been handed over and the fetch has been started.
  bool IsInitialized() const { return _isInitialized; }
  static int ConstructedCount() { return _constructed; }  // instances made since the last ResetStatics

  // Copies the fourteen values from the client into GameConfig (write order) and logs them. Does nothing before
  // initialisation. Called when a fetch has succeeded.
  void SetConfigs();

  // The kind each remote key's value must have (the client learns the same from the defaults).
  static gd::ValueKinds ValueKinds();
  // Empty when `value` is usable for `key`; otherwise why not, naming the key and its valid range. Keys without a
  // range (the boolean, unknown keys) are always usable.
  static std::string RangeProblem(std::string_view key, const gd::RemoteValue& value);

  gd::RemoteSettingsClient& client() { return *_client; }
  gd::MessagingClient& messaging() { return *_messaging; }

  RemoteConfigManager(const RemoteConfigManager&) = delete;
  RemoteConfigManager& operator=(const RemoteConfigManager&) = delete;
  ~RemoteConfigManager();

 private:
  RemoteConfigManager();

  gd::Task<> Start();
  gd::Async<> InitializeRemoteSettings();
  void FetchComplete(const gd::AsyncResult<>& fetch);
  // Every key's value in force: the fetched one, or for a refused key the configuration's own.
  static void LogDatas(const gd::RemoteSettingsClient& client, const std::set<std::string_view>& refusedKeys);
  void OnTokenReceived(const void* sender, const gd::TokenReceivedEvent& token);
  void OnMessageReceived(const void* sender, const gd::MessageReceivedEvent& message);

  std::unique_ptr<gd::RemoteSettingsClient> _client;
  std::unique_ptr<gd::MessagingClient> _messaging;
  bool _isInitialized = false;

  static inline std::unique_ptr<RemoteConfigManager> instance;
  static inline int _constructed = 0;
  static inline StaticReset _reset{[] {
    instance.reset();
    _constructed = 0;
  }};
};

}  // namespace game
