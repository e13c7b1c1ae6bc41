// A remote-settings client for tests: no service behind it; the test says what the dependency check finds and how
// each fetch ends. Every call is recorded, in order, so tests can check who asked what when.
//
//   auto fake = std::make_unique<FakeRemoteSettingsClient>();
//   fake->nextFetch.values = {{"collectible_value", RemoteValue::FromLong(500, ValueSource::Remote)}};
//   ... the code under test calls CheckDependencies, SetDefaults, Fetch ...
#pragma once

#include <string>
#include <vector>

#include "platform/services/RemoteSettingsClient.h"

namespace gd {

class FakeRemoteSettingsClient : public RemoteSettingsClient {
 public:
  struct FetchResult {
    AsyncStatus task = AsyncStatus::Completed;  // how the fetch task ends
    LastFetchStatus status = LastFetchStatus::Success;
    FetchFailureReason reason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttledEnd{};
    RemoteValues values;  // what the service defines (on success)
  };

  DependencyStatus dependencyStatus = DependencyStatus::Available;
  FetchResult nextFetch;
  bool holdFetch = false;  // true: a fetch stays running until FinishFetch

  Async<DependencyStatus> CheckDependencies() override;
  Async<> Fetch(double cacheExpirationSeconds) override;
  // Ends the running (held) fetch with `nextFetch`. False when none runs.
  bool FinishFetch();

  // "CheckDependencies", "SetDefaults", "Fetch 0", "Activate", in call order.
  const std::vector<std::string>& calls() const { return _calls; }
  const RemoteDefaults& lastDefaults() const { return _lastDefaults; }
  int fetchCount() const { return _fetchCount; }
  int activateCount() const { return _activateCount; }

  Async<> SetDefaults(const RemoteDefaults& defaults) override;
  Async<bool> Activate() override;

 private:
  void End(const Async<>& task);

  std::vector<std::string> _calls;
  RemoteDefaults _lastDefaults;
  int _fetchCount = 0;
  int _activateCount = 0;
  bool _running = false;
  Async<> _task;
};

}  // namespace gd
