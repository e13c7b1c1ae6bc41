// Outside SDKs the game only starts: a social SDK, an ad-mediation client and a game-analytics client. On the
// desktop, the web and in tests none of them has a service behind it; each logs that it started and reports
// itself initialised from then on.
#pragma once

#include <functional>
#include <string>

namespace gd {

class SocialSdk {
 public:
  // Starts the SDK; `onInitialized` runs once it is ready (at once here, on the calling thread).
  void Init(const std::function<void()>& onInitialized);
  bool IsInitialized() const { return _initialized; }

 private:
  bool _initialized = false;
};

class AdMediationClient {
 public:
  void SetSdkKey(std::string key) { _sdkKey = std::move(key); }
  // Starts the client with the key set before; an empty key is started all the same, with a warning.
  void InitializeSdk();
  bool IsInitialized() const { return _initialized; }
  const std::string& sdkKey() const { return _sdkKey; }

 private:
  std::string _sdkKey;
  bool _initialized = false;
};

class GameAnalyticsClient {
 public:
  void Initialize();
  bool IsInitialized() const { return _initialized; }

 private:
  bool _initialized = false;
};

}  // namespace gd
