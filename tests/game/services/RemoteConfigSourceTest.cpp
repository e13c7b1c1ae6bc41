// Where the program takes the remote-settings source from, and the whole program fetching from a local server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/RunGeardash.h"
#include "game/state/GameConfig.h"
#include "platform/services/Services.h"
#include "platform/services/ServicesTestSupport.h"
#include "support/TestWorld.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Checks how the source of the remote settings is chosen and what a run does with it. The early
// tests call the resolver directly with options that point at a temporary folder, and the later
// ones run the whole program on that folder and search its captured output. The folder is made
// anew before each fixture test and removed after it, so a settings file written by one test
// cannot steer the next. The last test needs no folder and boots a TestWorld instead.
class RemoteConfigSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("gd-rcsource-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.dataDir = dir.string();
  }
  void TearDown() override {
    gd::Services::Reset();
    fs::remove_all(dir);
  }

  fs::path dir;
  app::AppOptions options;
};

TEST_F(RemoteConfigSource, TheFlagThenTheDataFolderThenTheShippedDocument) {
  std::string error;
  options.assets = (dir / "content").string();
  // With no flag and no settings file, the path is built from the assets folder. That folder is
  // never created here, so the location is named without having to exist.
  EXPECT_EQ(app::ResolveRemoteSettings(options, error).location, (dir / "content" / "settings.json").string());
  EXPECT_TRUE(error.empty());

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // resolver reads it.
  std::ofstream(dir / "remote-settings.json") << R"({"source": "values.json", "timeoutSeconds": 3})";
  gd::RemoteSettingsSource fromFile = app::ResolveRemoteSettings(options, error);
  // A relative source counts from the data folder: "values.json" becomes dir/values.json.
  EXPECT_EQ(fromFile.location, (dir / "values.json").string());
  EXPECT_EQ(fromFile.timeoutSeconds, 3);

  std::string parseError;
  ASSERT_TRUE(app::ParseCommandLine({"--remote-settings", "https://example.org/s.json"}, options, parseError));
  // The settings file still lies in the data folder, so this shows the flag winning over it.
  EXPECT_EQ(app::ResolveRemoteSettings(options, error).location, "https://example.org/s.json");
  EXPECT_TRUE(error.empty());
}

TEST_F(RemoteConfigSource, AMalformedSettingsFileIsOneErrorAndNoSource) {
  // Valid JSON of the wrong type: a list where the source must be a string.
  std::ofstream(dir / "remote-settings.json") << R"({"source": ["a"]})";
  gd::Log::SetPrintLevel(gd::LogLevel::Silent);
  // Emptied first, so that the count of one and Lines()[0] below belong to this call alone.
  gd::Log::Clear();
  app::ConfigureRemoteSettings(options);
  EXPECT_TRUE(gd::Services::remoteSettingsSource().location.empty());
  ASSERT_EQ(gd::Log::Count(gd::LogLevel::Error), 1u);
  EXPECT_NE(gd::Log::Lines()[0].text.find((dir / "remote-settings.json").string() + ": \"source\""), std::string::npos)
      << gd::Log::Lines()[0].text;
  gd::Log::SetPrintLevel(gd::LogLevel::Message);
}

TEST_F(RemoteConfigSource, TheProgramFetchesFromTheServerAndLogsTheValues) {
  gd::test::LocalHttpServer server(
      gd::test::LocalHttpServer::Reply{200, R"({"collectible_value": 321, "character_forward_speed": 9.5})"});
  std::string out;
  ASSERT_EQ(
      RunGeardash("--headless --seconds 20 --data-dir " + dir.string() + " --remote-settings " + server.Url(), &out), 0)
      << out;
  // One request for the whole run: the fetch is not repeated.
  EXPECT_EQ(server.requests(), 1);
  EXPECT_NE(out.find("Fetch completed.\nFetched Datas: \n"), std::string::npos) << out;
  EXPECT_NE(out.find("collectible_value: 321 || Fetch completed successfully!"), std::string::npos) << out;
  EXPECT_NE(out.find("character_forward_speed: 9.5 || Fetch completed successfully!"), std::string::npos);
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

// A normal start reads the shipped document (no overrides) and logs no error; a configured source that is not there
// is the missing service of old, with its error line.
TEST_F(RemoteConfigSource, TheShippedDocumentIsReadAndAMissingSourceIsTheMissingService) {
  std::string out;
  ASSERT_EQ(RunGeardash("--headless --seconds 0.5 --data-dir " + dir.string(), &out), 0) << out;
  EXPECT_NE(out.find("Fetch completed."), std::string::npos) << out;
  // The shipped document overrides nothing, so the value logged is the program's own 25, where the
  // server's reply above made it 321.
  EXPECT_NE(out.find("collectible_value: 25 || Fetch completed successfully!"), std::string::npos) << out;
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;

  const std::string gone = (dir / "gone.json").string();
  // The exit code is still 0: a missing source is logged but does not end the run as a failure.
  ASSERT_EQ(RunGeardash("--headless --seconds 0.5 --data-dir " + dir.string() + " --remote-settings " + gone, &out), 0)
      << out;
  EXPECT_NE(out.find("Remote settings: the source \"" + gone + "\" does not exist"), std::string::npos) << out;
  EXPECT_NE(out.find("error: Could not resolve all remote-settings dependencies: UnavailableMissing"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Fetching data..."), std::string::npos);
}

// The start-only SDKs in the booted game: the ad-mediation key comes from the configuration and stays out of
// the log.
TEST(OutsideSdks, TheAdMediationKeyNeverReachesTheLog) {
  test::TestWorld world;
  ASSERT_TRUE(world.loaded);
  world.Step();
  const std::string& key = GameConfig::Instance().AdMediationSdkKey();
  // With an empty key the search at the end would prove nothing.
  ASSERT_FALSE(key.empty()) << "the shipped configuration has a key";
  // Shows that the start was logged, so the key's absence is not just a silent log.
  EXPECT_TRUE(test::TestWorld::Logged("Ad mediation: started"));
  EXPECT_FALSE(test::TestWorld::Logged(key));
}

}  // namespace
}  // namespace game
