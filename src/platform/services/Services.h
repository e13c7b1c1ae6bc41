// Which outside-service clients the game gets. The host chooses before the game starts: the program sets the
// remote-settings source and installs the HTTP transport; tests put fakes in through the factories.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/services/HttpTransport.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/RemoteSettingsClient.h"

namespace gd {

class Services {
 public:
  using RemoteSettingsFactory = std::function<std::unique_ptr<RemoteSettingsClient>()>;
  using MessagingFactory = std::function<std::unique_ptr<MessagingClient>()>;

  static void SetRemoteSettingsSource(RemoteSettingsSource source);
  static const RemoteSettingsSource& remoteSettingsSource();
  static void SetHttpTransport(std::shared_ptr<HttpTransport> http);
  // The transport the program installed (the analytics sender posts through it); nullptr without one.
  static std::shared_ptr<HttpTransport> httpTransport();
  // Replace the defaults (a DocumentRemoteSettingsClient on the source; the desktop messaging client).
  static void SetRemoteSettingsFactory(RemoteSettingsFactory factory);
  static void SetMessagingFactory(MessagingFactory factory);

  static std::unique_ptr<RemoteSettingsClient> CreateRemoteSettingsClient();
  static std::unique_ptr<MessagingClient> CreateMessagingClient();

  // Back to no source, no HTTP transport and the default clients.
  static void Reset();
};

// The settings file that names the remote-settings source (in the data folder, "remote-settings.json"):
//   {"source": "https://example.org/geardash.json", "timeoutSeconds": 10}
// "source" is required; a relative file path in it is taken from the settings file's folder.
// The file is at most kMaxSettingsFileBytes and a regular file; "timeoutSeconds" is above 0 and at most
// kMaxTimeoutSeconds.
enum class SettingsFileResult { Absent, Loaded, Malformed };
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;
inline constexpr double kMaxTimeoutSeconds = 600;
SettingsFileResult ReadRemoteSettingsFile(const std::string& path, RemoteSettingsSource& out, std::string& error);

}  // namespace gd
