// The remote-settings document parser, the settings file that names the source, and the Retry-After reading,
// with the game's own keys, kinds and valid ranges. None may crash; a document that parses must give values the
// game can store (each either inside its key's range or refused by name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "game/services/RemoteConfigManager.h"
#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/services/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);

  gd::RemoteValues values;
  std::string error;
  if (gd::ParseRemoteDocument(text, "fuzz", game::RemoteConfigManager::ValueKinds(), values, error)) {
    if (!error.empty()) fuzz::Fail("a usable document with an error: " + error);
    for (const auto& [key, value] : values) {
      std::string problem = game::RemoteConfigManager::RangeProblem(key, value);
      if (!problem.empty() && problem.find(key) == std::string::npos)
        fuzz::Fail("a refused value whose message does not name its key: " + problem);
    }
  } else if (error.rfind("fuzz: ", 0) != 0) {
    fuzz::Fail("an error that does not name the source: " + error);
  }

  std::filesystem::path settings = fuzz::Scratch() / "remote-settings.json";
  fuzz::WriteFile(settings, text);
  gd::RemoteSettingsSource source;
  std::string settingsError;
  gd::ReadRemoteSettingsFile(settings.string(), source, settingsError);

  (void)gd::DocumentRemoteSettingsClient::ParseRetryAfter(std::string(text.substr(0, 200)),
                                                         std::chrono::system_clock::now());
  return 0;
}
