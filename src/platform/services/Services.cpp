/*
 * Holds the process-wide choice of service clients and reads the file that names the settings
 * source. The setters only store into one shared state; the Create functions read it at the moment
 * of the call, so a later change does not replace a client already handed out. Each Create
 * function tries its factory first and otherwise builds the default client, which the caller then
 * owns.
 */
#include "platform/services/Services.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

struct ServiceState {
  RemoteSettingsSource source;
  std::shared_ptr<HttpTransport> http;
  Services::RemoteSettingsFactory remoteSettings;
  Services::MessagingFactory messaging;
};

ServiceState& State() {
  // Built on first use, so a setter also works when called while other static objects are still
  // being initialised.
  static ServiceState state;
  return state;
}

}  // namespace

void Services::SetRemoteSettingsSource(RemoteSettingsSource source) { State().source = std::move(source); }
const RemoteSettingsSource& Services::remoteSettingsSource() { return State().source; }
void Services::SetHttpTransport(std::shared_ptr<HttpTransport> http) { State().http = std::move(http); }
std::shared_ptr<HttpTransport> Services::httpTransport() { return State().http; }
void Services::SetRemoteSettingsFactory(RemoteSettingsFactory factory) { State().remoteSettings = std::move(factory); }
void Services::SetMessagingFactory(MessagingFactory factory) { State().messaging = std::move(factory); }

std::unique_ptr<RemoteSettingsClient> Services::CreateRemoteSettingsClient() {
  ServiceState& s = State();
  if (s.remoteSettings) {
    // A factory may decline by returning null; the default client is then built, so the caller
    // still gets one.
    if (std::unique_ptr<RemoteSettingsClient> client = s.remoteSettings()) return client;
  }
  return std::make_unique<DocumentRemoteSettingsClient>(s.source, s.http);
}

std::unique_ptr<MessagingClient> Services::CreateMessagingClient() {
  ServiceState& s = State();
  if (s.messaging) {
    if (std::unique_ptr<MessagingClient> client = s.messaging()) return client;
  }
  return std::make_unique<DesktopMessagingClient>();
}

// Assigns over the members in place, so a reference taken from remoteSettingsSource() stays valid
// and now shows the empty source.
void Services::Reset() { State() = ServiceState{}; }

SettingsFileResult ReadRemoteSettingsFile(const std::string& path, RemoteSettingsSource& out, std::string& error) {
  std::string text, why;
  ReadFailure failure = ReadFailure::None;
  if (!ReadTextFile(path, text, why, kMaxSettingsFileBytes, &failure)) {
    // A missing file is a normal case and leaves `error` untouched; other read failures count as
    // Malformed and carry a message.
    if (failure == ReadFailure::Missing) return SettingsFileResult::Absent;
    error = path + ": " + why;
    return SettingsFileResult::Malformed;
  }
  nlohmann::json doc;
  if (!ParseJson(text, doc, why) || !doc.is_object()) {
    error = path + ": expected a JSON object like {\"source\": \"https://...\"}";
    return SettingsFileResult::Malformed;
  }
  auto source = doc.find("source");
  if (source == doc.end() || !source->is_string() || source->get<std::string>().empty()) {
    error = path + ": \"source\": expected a URL or a file path (text)";
    return SettingsFileResult::Malformed;
  }
  RemoteSettingsSource result;
  result.location = source->get<std::string>();
  if (auto timeout = doc.find("timeoutSeconds"); timeout != doc.end()) {
    // The type test comes first because get<double>() throws on a value such as text. 0 is refused
    // and 600 is accepted.
    if (!timeout->is_number() || !(timeout->get<double>() > 0) || timeout->get<double>() > kMaxTimeoutSeconds) {
      error = path + ": \"timeoutSeconds\": expected seconds above 0, at most " +
              std::to_string(static_cast<int>(kMaxTimeoutSeconds));
      return SettingsFileResult::Malformed;
    }
    result.timeoutSeconds = timeout->get<double>();
  }
  // A relative file path belongs to the settings file's folder, not to wherever the game was started from.
  const std::string& l = result.location;
  // With the settings file at data/remote-settings.json, "values.json" becomes data/values.json;
  // an absolute path or anything containing "://" is kept as written.
  bool isUrl = l.find("://") != std::string::npos;
  if (!isUrl && std::filesystem::path(l).is_relative())
    result.location = (std::filesystem::path(path).parent_path() / l).string();
  // The only write to `out`, so a missing or malformed file leaves the caller's source as it was.
  out = std::move(result);
  return SettingsFileResult::Loaded;
}

}  // namespace gd
