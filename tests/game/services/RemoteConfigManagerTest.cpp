// The remote-settings manager over a fake client: call order, defaults, the fourteen writes and their narrowing,
// the log lines of every fetch outcome, the messaging handlers; and the booted game over the fake.
#include <gtest/gtest.h>

#include <climits>

#include "game/base/GameStatics.h"
#include "game/services/RemoteConfigManager.h"
#include "game/state/GameConfig.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/FakeRemoteSettingsClient.h"
#include "platform/services/Services.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using gd::AsyncStatus;
using gd::FetchFailureReason;
using gd::LastFetchStatus;
using gd::RemoteValue;
using gd::ValueSource;
using Strings = std::vector<std::string>;

// Copies the text of the error-level lines in log order. The log is cleared per test or per case,
// so the result covers just that stretch.
Strings Errors() {
  Strings out;
  for (const gd::LogLine& l : gd::Log::Lines())
    if (l.level == gd::LogLevel::Error) out.emplace_back(l.text);
  return out;
}

// Builds a value marked as coming from the service, as opposed to a default; the two helpers below
// do the same for the other types.
RemoteValue Double(double v) { return RemoteValue::FromDouble(v, ValueSource::Remote); }
RemoteValue Long(std::int64_t v) { return RemoteValue::FromLong(v, ValueSource::Remote); }
RemoteValue Bool(bool v) { return RemoteValue::FromBool(v, ValueSource::Remote); }

// Fixture that puts fakes behind the remote-settings and messaging factories. The manager creates
// and owns its clients through them, while the fixture keeps raw pointers to look at their calls.
// A test prepares `dependencyStatus` and `nextFetch`, creates the manager and ticks the engine to
// let the answers arrive.
class RemoteConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    ResetStatics();
    // Registered after the reset, which clears the statics, and before the manager exists, since
    // the manager reads its defaults from the configuration and writes fetched values to it.
    GameConfig::Register(std::make_unique<GameConfig>());
    // The factory runs when the manager is created and copies both settings then. A test must
    // change them before that; later changes do not reach the fake.
    gd::Services::SetRemoteSettingsFactory([this] {
      auto client = std::make_unique<gd::FakeRemoteSettingsClient>();
      client->dependencyStatus = dependencyStatus;
      client->nextFetch = nextFetch;
      // The pointer is taken before ownership passes on. It is valid as long as the manager that
      // owns the client, so after ResetStatics it must not be used until a new manager exists.
      fake = client.get();
      return client;
    });
    gd::Services::SetMessagingFactory([this] {
      auto client = std::make_unique<gd::FakeMessagingClient>();
      messaging = client.get();
      return client;
    });
  }
  void TearDown() override {
    // The manager and its clients go first; then the factories are removed, because they capture
    // this fixture.
    ResetStatics();
    gd::Services::Reset();
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }

  // Creates the manager and runs the frames its continuations need.
  RemoteConfigManager& Start(int frames = 3) {
    RemoteConfigManager& m = RemoteConfigManager::Instance();
    // The first tick delivers the dependency check and starts the fetch, the second applies the
    // result; the third is to spare.
    for (int i = 0; i < frames; ++i) engine.Tick(1.0f / 60.0f);
    return m;
  }
  // The log lines from "Fetching data..." on, without the line itself.
  static Strings LinesAfterFetching() {
    Strings out;
    bool after = false;
    for (const gd::LogLine& l : gd::Log::Lines()) {
      // Tested before the flag is set, so the "Fetching data..." line itself stays out of the
      // result.
      if (after) out.emplace_back(l.text);
      if (l.text == "Fetching data...") after = true;
    }
    return out;
  }

  gd::Engine engine;
  gd::DependencyStatus dependencyStatus = gd::DependencyStatus::Available;
  gd::FakeRemoteSettingsClient::FetchResult nextFetch;
  gd::FakeRemoteSettingsClient* fake = nullptr;
  gd::FakeMessagingClient* messaging = nullptr;
};

TEST_F(RemoteConfig, ChecksThenHandsOverDefaultsFetchesAfreshAndApplies) {
  RemoteConfigManager& m = RemoteConfigManager::Instance();
  EXPECT_FALSE(m.IsInitialized());
  EXPECT_EQ(fake->calls(), Strings{"CheckDependencies"}) << "the constructor starts the dependency check";
  // The check's answer waits for a tick, which is why the manager was not initialised right after
  // its construction.
  engine.Tick(1.0f / 60.0f);
  EXPECT_TRUE(m.IsInitialized());
  EXPECT_EQ(fake->calls(), (Strings{"CheckDependencies", "SetDefaults", "Fetch 0"}));
  // Two listeners, matching the registration token and the message that the messaging test
  // delivers.
  EXPECT_EQ(messaging->listenerCount(), 2u);
  // The fetch result is handled one frame after the fetch began, and that is where the activation
  // belongs.
  engine.Tick(1.0f / 60.0f);
  EXPECT_EQ(fake->calls(), (Strings{"CheckDependencies", "SetDefaults", "Fetch 0", "Activate"}));

  Strings lines;
  // The line with the fetched values goes on with one row per key, so each text is cut at its
  // first line break. Without one, find returns npos and substr keeps the whole text.
  for (const gd::LogLine& l : gd::Log::Lines()) lines.emplace_back(l.text.substr(0, l.text.find('\n')));
  EXPECT_EQ(lines,
            (Strings{"RemoteConfig configured and ready!", "Fetching data...", "Fetch completed.", "Fetched Datas: "}));
}

TEST_F(RemoteConfig, EveryKeyGetsTheConfigurationsCurrentValueAsDefault) {
  GameConfig& c = GameConfig::Instance();
  // Three fields are changed before the manager starts, so the expected 9.5, false and 250 can
  // only come from the configuration's current state and not from fixed defaults.
  c.characterForwardSpeed = 9.5f;
  c.SetUseVibration(false);
  c.vibrationUltra = 250;
  Start();
  using D = gd::RemoteDefault;
  const gd::RemoteDefaults expected = {
      {"character_forward_speed", D(9.5f)},
      {"character_swipe_speed", D(7.5f)},
      {"character_circular_speed", D(4.0f)},
      {"current_character_model", D(0)},
      {"use_vibration", D(false)},
      {"vibration_short", D(20)},
      {"vibration_middle", D(30)},
      {"vibration_long", D(50)},
      {"vibration_maxi", D(100)},
      {"vibration_ultra", D(250)},
      {"level_difficulty_multiplier", D(1.5f)},
      {"level_length_multiplier", D(10.0f)},
      {"car_selector_trigger_duration", D(5.0f)},
      {"collectible_value", D(200)},
  };
  EXPECT_EQ(fake->lastDefaults(), expected);
}

TEST_F(RemoteConfig, FetchedValuesAreWrittenNarrowedAndLogged) {
  nextFetch.values = {
      {"character_forward_speed", Double(12.1)},
      {"character_swipe_speed", Double(35)},
      {"character_circular_speed", Double(2.5)},
      {"current_character_model", Long(3)},
      {"use_vibration", Bool(false)},
      {"vibration_short", Long(4294967321LL)},
      {"vibration_middle", Long(31)},
      {"vibration_long", Long(4)},
      {"vibration_maxi", Long(101)},
      {"vibration_ultra", Long(201)},
      {"level_difficulty_multiplier", Double(2.25)},
      {"level_length_multiplier", Double(0.1)},
      {"car_selector_trigger_duration", Double(1.5)},
      {"collectible_value", Long(4294967496LL)},
  };
  Start();
  const GameConfig& c = GameConfig::Instance();
  // The service sends doubles and the field is a float. 12.1 has no exact binary form, so the
  // comparison uses 12.1f, the value left after narrowing.
  EXPECT_EQ(c.characterForwardSpeed, 12.1f);
  EXPECT_EQ(c.characterSwipeSpeed, 35.0f);
  EXPECT_EQ(c.characterCircularSpeed, 2.5f);
  EXPECT_EQ(c.currentCharacterModel, 3);
  EXPECT_FALSE(c.UseVibration());
  EXPECT_EQ(c.vibrationShort, 25) << "2^32 + 25 keeps its low 32 bits";
  EXPECT_EQ(c.vibrationMiddle, 31);
  EXPECT_EQ(c.vibrationLong, 4);
  EXPECT_EQ(c.vibrationMaxi, 101);
  EXPECT_EQ(c.vibrationUltra, 201);
  EXPECT_EQ(c.levelDifficultyMultiplier, 2.25f);
  EXPECT_EQ(c.levelLengthMultiplier, 0.1f);
  EXPECT_EQ(c.carSelectorTriggerDuration, 1.5f);
  EXPECT_EQ(c.collectibleValue, 200) << "2^32 + 200 keeps its low 32 bits";

  const std::string tail = " || Fetch completed successfully!\n";
  // The log shows the values as fetched, before narrowing: vibration_short reads 4294967321
  // although the field holds 25. The row order is part of the check and puts the length multiplier
  // before the difficulty multiplier.
  EXPECT_EQ(gd::Log::Lines().back().text,
            "Fetched Datas: \n"
            "character_forward_speed: 12.1" +
                tail + "character_swipe_speed: 35" + tail + "character_circular_speed: 2.5" + tail +
                "current_character_model: 3" + tail + "use_vibration: False" + tail + "vibration_short: 4294967321" +
                tail + "vibration_middle: 31" + tail + "vibration_long: 4" + tail + "vibration_maxi: 101" + tail +
                "vibration_ultra: 201" + tail + "level_length_multiplier: 0.1" + tail +
                "level_difficulty_multiplier: 2.25" + tail + "car_selector_trigger_duration: 1.5" + tail +
                "collectible_value: 4294967496" + tail);
}

// Values that parse but make no sense are refused key by key: the field keeps its value, the error names the key
// and its range, and the other keys of the same answer still apply.
TEST_F(RemoteConfig, ValuesOutsideTheirKeysRangeAreRefusedByKey) {
  struct Case {
    const char* key;
    RemoteValue value;
    const char* shown;
  };
  // Integers are judged after narrowing: 4294967246 is 2^32 - 50 and becomes -50, and 2147483648
  // is 2^31 and becomes -2147483648. For 1e30 and 1e9 only the range is compared, which leaves the
  // printed form of the number open.
  const Case cases[] = {
      {"collectible_value", Long(-50), "-50 is outside 1 to 100000"},
      {"collectible_value", Long(0), "0 is outside 1 to 100000"},
      {"collectible_value", Long(4294967246LL), "-50 is outside"},  // judged by its low 32 bits, as stored
      {"character_forward_speed", Double(-1), "-1 is outside 0.5 to 50"},
      {"character_forward_speed", Double(1e30), "outside 0.5 to 50"},
      {"character_swipe_speed", Double(0), "0 is outside 1 to 400"},
      {"character_circular_speed", Double(0), "0 is outside 0.5 to 50"},
      {"current_character_model", Long(-1), "-1 is outside 0 to 100"},
      {"vibration_short", Long(-4), "-4 is outside 0 to 5000"},
      {"vibration_ultra", Long(2147483648LL), "-2147483648 is outside 0 to 5000"},
      {"level_difficulty_multiplier", Double(-0.5), "-0.5 is outside 0 to 100"},
      {"level_length_multiplier", Double(1e9), "outside 0 to 100"},
      {"car_selector_trigger_duration", Double(0), "0 is outside 0.1 to 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case needs a new manager and an untouched configuration, since the manager fetches when
    // it starts.
    ResetStatics();
    gd::Log::Clear();
    GameConfig::Register(std::make_unique<GameConfig>());
    // A text of the fields that must not change, built again in the same order after the fetch.
    // vibrationMiddle is left out because it is the one field meant to change.
    const std::string before = [] {
      const GameConfig& g = GameConfig::Instance();
      return std::to_string(g.collectibleValue) + " " + std::to_string(g.characterForwardSpeed) + " " +
             std::to_string(g.characterSwipeSpeed) + " " + std::to_string(g.characterCircularSpeed) + " " +
             std::to_string(g.currentCharacterModel) + " " + std::to_string(g.vibrationShort) + " " +
             std::to_string(g.vibrationUltra) + " " + std::to_string(g.levelDifficultyMultiplier) + " " +
             std::to_string(g.levelLengthMultiplier) + " " + std::to_string(g.carSelectorTriggerDuration);
    }();
    // The second key is valid and shows that a refusal stops one key and not the whole answer.
    nextFetch.values = {{c.key, c.value}, {"vibration_middle", Long(33)}};
    Start();
    const GameConfig& g = GameConfig::Instance();
    EXPECT_EQ(std::to_string(g.collectibleValue) + " " + std::to_string(g.characterForwardSpeed) + " " +
                  std::to_string(g.characterSwipeSpeed) + " " + std::to_string(g.characterCircularSpeed) + " " +
                  std::to_string(g.currentCharacterModel) + " " + std::to_string(g.vibrationShort) + " " +
                  std::to_string(g.vibrationUltra) + " " + std::to_string(g.levelDifficultyMultiplier) + " " +
                  std::to_string(g.levelLengthMultiplier) + " " + std::to_string(g.carSelectorTriggerDuration),
              before);
    EXPECT_EQ(g.vibrationMiddle, 33) << "the usable key of the same answer applies";
    Strings errors = Errors();
    // One refused key gives one error; a second would mean that the usable key was complained
    // about too.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("\"") + c.key + "\": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.shown), std::string::npos) << errors[0];
    // The values log shows what is in force: the refused key with the configuration's own value, never the
    // refused one as fetched.
    const std::string values(gd::Log::Lines().back().text);
    // The leading line break makes the key match at the start of a row, not somewhere inside
    // another text.
    const std::size_t at = values.find(std::string("\n") + c.key + ": ");
    ASSERT_NE(at, std::string::npos) << values;
    // `at` is the position of the line break before the row, so the row starts at at + 1 and runs
    // up to the next break, which gives a length of next - at - 1.
    const std::string line = values.substr(at + 1, values.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find(" || Refused, the configuration keeps its value"), std::string::npos) << line;
    EXPECT_EQ(line.find("Fetch completed successfully"), std::string::npos) << line;
  }
}

// The mended fault: a service without the circular speed or the ring's trigger time no longer writes 0 there.
TEST_F(RemoteConfig, AServiceWithoutAnyKeyLeavesEveryFieldAsItWas) {
  GameConfig& c = GameConfig::Instance();
  // Values that are neither 0 nor the defaults, so both a written 0 and a fall back to the default
  // would be noticed.
  c.characterCircularSpeed = 6;
  c.carSelectorTriggerDuration = 3;
  c.collectibleValue = 150;
  Start();
  // Makes sure that the step which applies the values has run; otherwise unchanged fields would
  // prove nothing.
  ASSERT_TRUE(gd::Log::Contains("Fetched Datas: "));
  EXPECT_EQ(c.characterCircularSpeed, 6.0f);
  EXPECT_EQ(c.carSelectorTriggerDuration, 3.0f);
  EXPECT_EQ(c.collectibleValue, 150);
  EXPECT_EQ(c.characterForwardSpeed, 8.0f);
  EXPECT_TRUE(c.UseVibration());
  EXPECT_EQ(c.levelLengthMultiplier, 10.0f);
}

TEST_F(RemoteConfig, EachFetchOutcomeLogsItsLinesAndOnlySuccessWrites) {
  // A fixed time makes the throttling message predictable; the expected text is built with
  // gd::FormatDateTime.
  const auto throttledEnd = std::chrono::system_clock::from_time_t(1700000000);
  struct Case {
    const char* name;
    AsyncStatus task;
    LastFetchStatus status;
    FetchFailureReason reason;
    Strings lines;
    bool writes;
  };
  const Case cases[] = {
      {"failed, unknown",
       AsyncStatus::Faulted,
       LastFetchStatus::Failure,
       FetchFailureReason::Error,
       {"Fetch encountered an error.", "Fetch failed for unknown reason"},
       false},
      {"failed, throttled",
       AsyncStatus::Faulted,
       LastFetchStatus::Failure,
       FetchFailureReason::Throttled,
       {"Fetch encountered an error.", "Fetch throttled until " + gd::FormatDateTime(throttledEnd)},
       false},
      {"failed, invalid",
       AsyncStatus::Faulted,
       LastFetchStatus::Failure,
       FetchFailureReason::Invalid,
       {"Fetch encountered an error."},
       false},
      {"cancelled, pending",
       AsyncStatus::Cancelled,
       LastFetchStatus::Pending,
       FetchFailureReason::Invalid,
       {"Fetch canceled.", "Latest Fetch call still pending."},
       false},
      {"completed, pending",
       AsyncStatus::Completed,
       LastFetchStatus::Pending,
       FetchFailureReason::Invalid,
       {"Fetch completed.", "Latest Fetch call still pending."},
       false},
      // The last-fetch information decides, whatever the task says.
      {"failed task, success",
       AsyncStatus::Faulted,
       LastFetchStatus::Success,
       FetchFailureReason::Invalid,
       {"Fetch encountered an error.", "Fetched Datas: "},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStatics();
    GameConfig::Register(std::make_unique<GameConfig>());
    gd::Log::Clear();
    // Every case offers 999 for collectible_value, so a field that still holds its default of 200
    // shows that the outcome kept the values from being applied.
    nextFetch = {c.task, c.status, c.reason, throttledEnd, {{"collectible_value", Long(999)}}};
    Start();
    Strings lines = LinesAfterFetching();
    // The line with the fetched values continues with its rows, of which only the heading is
    // compared.
    for (std::string& l : lines) l = l.substr(0, l.find('\n'));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(GameConfig::Instance().collectibleValue, c.writes ? 999 : 200);
    // Fetched values are activated on success alone; the other outcomes must leave the client as
    // it was.
    EXPECT_EQ(fake->activateCount(), c.writes ? 1 : 0);
  }
}

TEST_F(RemoteConfig, UnavailableServiceLogsTheStatusAndStops) {
  // Set before Start, because the factory hands the status to the fake when the manager is
  // created.
  dependencyStatus = gd::DependencyStatus::UnavailableMissing;
  RemoteConfigManager& m = Start();
  EXPECT_FALSE(m.IsInitialized());
  // Without the dependencies the sequence ends after the check: no defaults are handed over and no
  // fetch is begun.
  EXPECT_EQ(fake->calls(), Strings{"CheckDependencies"});
  EXPECT_EQ(Errors(), Strings{"Could not resolve all remote-settings dependencies: UnavailableMissing"});
  // The messaging client has been created by now, but nothing is attached to it.
  EXPECT_EQ(messaging->listenerCount(), 0u);
}

TEST_F(RemoteConfig, SetConfigsBeforeInitialisationDoesNothing) {
  nextFetch.values = {{"collectible_value", Long(999)}};
  RemoteConfigManager& m = RemoteConfigManager::Instance();  // the dependency check has not answered yet
  // Calling it by hand this early must neither write a field nor log a heading for the values.
  m.SetConfigs();
  EXPECT_EQ(GameConfig::Instance().collectibleValue, 200);
  EXPECT_FALSE(gd::Log::Contains("Fetched Datas"));
}

TEST_F(RemoteConfig, MessagingHandlersLogTheSenderButNeverTheToken) {
  Start();
  messaging->DeliverToken("secret-token-123");
  messaging->DeliverMessage("promotions");
  // The whole log is searched for the token, while the next line makes sure that its arrival was
  // still reported.
  EXPECT_FALSE(gd::Log::Contains("secret-token-123"));
  EXPECT_TRUE(gd::Log::Contains("Received a registration token"));
  EXPECT_EQ(gd::Log::Lines().back().text, "Received a new message from: promotions");
}

TEST_F(RemoteConfig, ManagerGoneBeforeTheAnswersResumesNothing) {
  RemoteConfigManager::Instance();
  ResetStatics();  // the manager and its clients go before the dependency check's answer is drained
  GameConfig::Register(std::make_unique<GameConfig>());
  // The pending answer comes up in these frames. Its continuation belongs to a manager that no
  // longer exists, so it must be dropped and not run; the empty log shows that it was.
  for (int i = 0; i < 3; ++i) engine.Tick(1.0f / 60.0f);
  EXPECT_TRUE(gd::Log::Lines().empty());
}

// The booted game: the fetch is started before the first frame ends; values arriving during play land in the
// configuration, and the two keys the service lacks keep the content's values.
TEST(RemoteConfigInTheGame, ValuesArrivingDuringPlayReachTheConfiguration) {
  test::TestWorld world;
  ASSERT_TRUE(world.loaded);
  ASSERT_NE(world.remoteSettings, nullptr);
  world.Step(2);
  EXPECT_TRUE(RemoteConfigManager::Instance().IsInitialized());
  // No "Activate" yet: after two steps the fetch has begun but is still open, and it stays so
  // until FinishFetch below.
  EXPECT_EQ(world.remoteSettings->calls(), (Strings{"CheckDependencies", "SetDefaults", "Fetch 0"}));
  // The values are read from the loaded game and not written out here, so the test holds when the
  // content changes.
  const float circular = GameConfig::Instance().characterCircularSpeed;
  const float ring = GameConfig::Instance().carSelectorTriggerDuration;
  // Both must be above 0 to begin with, or a 0 written for a missing key would look like an
  // unchanged value.
  ASSERT_GT(circular, 0);
  ASSERT_GT(ring, 0);

  // Set before FinishFetch, which completes the open fetch; the two keys read above are left out
  // on purpose.
  world.remoteSettings->nextFetch.values = {{"collectible_value", Long(350)}, {"use_vibration", Bool(false)}};
  ASSERT_TRUE(world.remoteSettings->FinishFetch());
  // The result is applied by a continuation during the following frames, not inside FinishFetch.
  world.Step(2);
  EXPECT_EQ(GameConfig::Instance().collectibleValue, 350);
  EXPECT_FALSE(GameConfig::Instance().UseVibration());
  EXPECT_EQ(GameConfig::Instance().characterCircularSpeed, circular);
  EXPECT_EQ(GameConfig::Instance().carSelectorTriggerDuration, ring);
  EXPECT_EQ(test::TestWorld::Errors(), Strings{});
}

}  // namespace
}  // namespace game
