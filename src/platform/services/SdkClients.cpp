/*
 * Starting completes within the call: a flag is set and a line logged, so there is no pending or
 * failed state to handle.
 */
#include "platform/services/SdkClients.h"

#include "platform/core/Log.h"

namespace gd {

void SocialSdk::Init(const std::function<void()>& onInitialized) {
  // Set before the callback runs, so a callback that asks IsInitialized gets true.
  _initialized = true;
  Log::Message("Social SDK: started (no service on this platform)");
  if (onInitialized) onInitialized();
}

void AdMediationClient::InitializeSdk() {
  if (_sdkKey.empty()) Log::Warning("Ad mediation: no SDK key was given; starting without one");
  _initialized = true;
  Log::Message("Ad mediation: started (no service on this platform)");
}

void GameAnalyticsClient::Initialize() {
  _initialized = true;
  Log::Message("Game analytics: started (no service on this platform)");
}

}  // namespace gd
