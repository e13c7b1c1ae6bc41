/*
 * Plays a remote-settings service from values a test sets. Each overridden call is logged;
 * SetDefaults and Activate then go on to the base class, while a fetch ends through End, either at
 * once or, when held, on FinishFetch.
 */
#include "platform/services/FakeRemoteSettingsClient.h"

#include <cstdio>

namespace gd {

Async<DependencyStatus> FakeRemoteSettingsClient::CheckDependencies() {
  _calls.push_back("CheckDependencies");
  return Track(Async<DependencyStatus>::Done(dependencyStatus));
}

Async<> FakeRemoteSettingsClient::SetDefaults(const RemoteDefaults& defaults) {
  _calls.push_back("SetDefaults");
  _lastDefaults = defaults;
  return RemoteSettingsClient::SetDefaults(defaults);
}

Async<bool> FakeRemoteSettingsClient::Activate() {
  _calls.push_back("Activate");
  ++_activateCount;
  return RemoteSettingsClient::Activate();
}

Async<> FakeRemoteSettingsClient::Fetch(double cacheExpirationSeconds) {
  char call[48];
  std::snprintf(call, sizeof call, "Fetch %g", cacheExpirationSeconds);
  _calls.push_back(call);
  ++_fetchCount;
  _task.Abandon();  // a fetch started over a held one replaces it
  _task = Track(Async<>());
  // Stays true while a fetch is held, which is what lets FinishFetch act.
  _running = true;
  if (!holdFetch) End(_task);
  return _task;
}

bool FakeRemoteSettingsClient::FinishFetch() {
  if (!_running) return false;
  End(_task);
  return true;
}

void FakeRemoteSettingsClient::End(const Async<>& task) {
  _running = false;
  // nextFetch is read now, so a test may change it while a fetch is held. Recording comes before
  // finishing, so whoever awaits the task finds the new state.
  RecordFetch(nextFetch.status, nextFetch.reason, nextFetch.values, nextFetch.throttledEnd);
  const char* why = nextFetch.task == AsyncStatus::Cancelled ? "cancelled"
                    : nextFetch.task == AsyncStatus::Faulted ? "the fake fetch failed"
                                                             : "";
  task.Finish({nextFetch.task, {}, why});
}

}  // namespace gd
