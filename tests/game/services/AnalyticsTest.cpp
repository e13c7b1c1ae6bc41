// The analytics manager driven as a level loop drives it: names, parameters, values and their types, the counts
// of the run and the progression calls with the player record's level and attempt.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

#include "TelemetryFixture.h"
#include "app/RunGeardash.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AnalyticsEnvelope.h"
#include "game/services/PlayerSettings.h"
#include "game/services/AnalyticsEventNames.h"
#include "game/state/PlayerData.h"
#include "platform/services/AnalyticsSender.h"
#include "platform/services/Services.h"

namespace game::test {
namespace {

using Call = gd::FakeProgressionAnalytics::Call;
using T = AnalyticEventType;

// Fixture for tests that raise event types through TelemetryTest and read the outcome from its
// recording fakes: `events` keeps the name, parameter and typed value of what was logged,
// `progression` the calls with level and attempt. The helpers check with EXPECT, so a failed check
// marks the test and lets the rest of it run.
class AnalyticsTest : public TelemetryTest {
 protected:
  // The only event with `name`; fails the test when there is not exactly one.
  gd::FakeEventAnalytics::Event Only(std::string_view name) const {
    std::vector<gd::FakeEventAnalytics::Event> found = events.Named(name);
    EXPECT_EQ(found.size(), 1u) << name;
    // front() on an empty vector is undefined, so a missing event comes back as a default one; the
    // EXPECT above has already failed the test by then.
    return found.empty() ? gd::FakeEventAnalytics::Event{} : found.front();
  }
  std::vector<int> IntValues(std::string_view name) const {
    std::vector<int> out;
    for (const auto& e : events.Named(name)) {
      EXPECT_TRUE(std::holds_alternative<int>(e.value)) << name << " carries an integer";
      // A value of another type fails the check and is also left out, so the list the caller
      // compares comes out shorter as well.
      if (const int* i = std::get_if<int>(&e.value)) out.push_back(*i);
    }
    return out;
  }
};

TEST_F(AnalyticsTest, OneWonLevelReportsEveryMomentInOrderWithItsParameter) {
  PlayerData& player = PlayerData::Instance();
  // Index 2 and attempt 1 differ from each other and from the defaults, so swapped or unread
  // arguments would show in the level_start call below.
  player.levelIndex = 2;
  player.levelRetry = 1;
  player.generatedLevelCount = 7;

  Raise(T::ON_GAME_START);
  // This second passes before the level starts and must not enter the finish time: 3.5 s run in
  // total, 2.5 s are expected.
  engine->RunFor(1.0);
  Raise(T::ON_LEVEL_STARTED);
  engine->RunFor(2.5);
  Raise(T::ON_RUN_TRACK_COMPLETED);
  Raise(T::ON_CAR_SELECTED);
  Raise(T::ON_NITROUS_USED);
  Raise(T::ON_RACE_TRACK_COMPLETED);
  Raise(T::ON_LEVEL_SUCCEED);
  // The claim of a won level has raised the index and the character has reset the attempt by ON_FINISH.
  player.levelIndex = 3;
  player.levelRetry = 0;
  Raise(T::ON_LEVEL_FINISHED);

  std::vector<std::pair<std::string, std::string>> sent;
  // Values are left out of this list because they differ in type (integers and a double); they are
  // checked one by one further down.
  for (const auto& e : events.events) sent.emplace_back(e.name, e.parameter);
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                      {"start_level", "level_started_by_session"},
                      {"complete_run_track", "run_track_completed_by_session"},
                      {"select_car", "select_car"},
                      {"nitrous-used", "nitrous_button_used"},
                      {"complete_race_track", "race_track_completed_by_session"},
                      {"success_level", "level_succeed_by_session"},
                      {"finish_level", "finish_time"},
                      {"level_generated", "generated_level_count"},
                  }));
  // These are running counts of the moment itself, so after one level each of them stands at 1.
  for (const char* name :
       {"start_level", "complete_run_track", "select_car", "nitrous-used", "complete_race_track", "success_level"})
    EXPECT_EQ(IntValues(name), std::vector<int>{1}) << name;

  gd::FakeEventAnalytics::Event finish = Only("finish_level");
  // std::get throws on the wrong alternative, so the type is asserted before the value is read.
  ASSERT_TRUE(std::holds_alternative<double>(finish.value));
  // The tolerance of 0.02 s is slightly more than one frame at 60 frames per second (about 0.0167
  // s).
  EXPECT_NEAR(std::get<double>(finish.value), 2.5, 0.02);
  EXPECT_EQ(IntValues("level_generated"), std::vector<int>{7});

  // The list is exact: a won level adds no call of its own, and level_complete carries the record
  // as it stands when ON_LEVEL_FINISHED is raised (3, 0), not the pair the level started with (2,
  // 1).
  EXPECT_EQ(progression.calls,
            (std::vector<Call>{{"game_start", 0, 0}, {"level_start", 2, 1}, {"level_complete", 3, 0}}));
  EXPECT_TRUE(Analytics().debugOverlay().hidden());
}

TEST_F(AnalyticsTest, CountsGrowPerRunAndRestartsReportTheNewAttempt) {
  PlayerData& player = PlayerData::Instance();
  player.levelIndex = 4;
  // In round one the failure is reported with attempt 0, then the record is raised to 1 and the
  // restart reports 1. Over three rounds the failures therefore carry 0, 1, 2 and the restarts 1,
  // 2, 3.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Raise(T::ON_LEVEL_STARTED);
    Raise(T::ON_RUN_TRACK_COMPLETED);
    Raise(T::ON_LEVEL_FAILED);
    player.levelRetry = attempt;  // raised by the character before the player character hears ON_RESTART
    Raise(T::ON_LEVEL_RESTARTED);
  }
  // The events carry counts kept across restarts, so a new attempt does not begin again at 1.
  EXPECT_EQ(IntValues("start_level"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(IntValues("complete_run_track"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(IntValues("fail_level"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(IntValues("restart_level"), (std::vector<int>{1, 2, 3}));
  // The manager's own counters must agree with the last value sent for the same moment.
  EXPECT_EQ(Analytics().levelRestartCount(), 3);
  EXPECT_EQ(Analytics().levelFailedCount(), 3);

  std::vector<Call> restarts, fails;
  // The progression list also holds the level starts of the three rounds, so the two kinds of
  // interest are picked out, keeping their order.
  for (const Call& c : progression.calls) {
    if (c.name == "level_restart") restarts.push_back(c);
    if (c.name == "level_fail") fails.push_back(c);
  }
  EXPECT_EQ(restarts, (std::vector<Call>{{"level_restart", 4, 1}, {"level_restart", 4, 2}, {"level_restart", 4, 3}}));
  EXPECT_EQ(fails, (std::vector<Call>{{"level_fail", 4, 0}, {"level_fail", 4, 1}, {"level_fail", 4, 2}}));
}

TEST_F(AnalyticsTest, FinishTimeIsMeasuredFromTheLatestStartOrFromZero) {
  // No start has been raised, so the first finish is measured from zero and has to give these 1.5
  // s.
  engine->RunFor(1.5);
  Raise(T::ON_LEVEL_FINISHED);  // no start in this run yet
  engine->RunFor(1.0);
  Raise(T::ON_LEVEL_STARTED);
  engine->RunFor(3.0);
  // The second start replaces the first. The starts fall at 2.5 s and 5.5 s and the finish at 6.0
  // s, so 0.5 is expected; measuring from the first start would give 3.5.
  Raise(T::ON_LEVEL_STARTED);
  engine->RunFor(0.5);
  Raise(T::ON_LEVEL_FINISHED);

  std::vector<gd::FakeEventAnalytics::Event> finishes = events.Named(AnalyticsEventNames::LEVEL_FINISHED);
  // Asserted, not just expected, because both elements are indexed below.
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_NEAR(std::get<double>(finishes[0].value), 1.5, 0.02);
  EXPECT_NEAR(std::get<double>(finishes[1].value), 0.5, 0.02);
  // The generated-level count goes with each finish, as the record holds it then.
  EXPECT_EQ(events.Named(AnalyticsEventNames::LEVEL_GENERATED).size(), 2u);
}

TEST_F(AnalyticsTest, ATypeWithoutAnEventSendsNothingAndCountsNothing) {
  // The cast produces a value for which no event is registered; raising it must be harmless to
  // both clients.
  Raise(static_cast<AnalyticEventType>(42));
  EXPECT_TRUE(events.events.empty());
  EXPECT_TRUE(progression.calls.empty());
  // The table of events still has its 11 entries, so looking up the unknown type has not added
  // one.
  EXPECT_EQ(Analytics().events().events().size(), 11u);
}

TEST_F(AnalyticsTest, TheSixthLevelSendsTheMilestoneOnceWithTheSecondsSinceTheFirstLogIn) {
  PlayerData& player = PlayerData::Instance();
  // 90500 ms is 90.5 s. The half second is there on purpose: it lets the last check tell a
  // fractional value from one cut to whole seconds.
  player.firstLogInDate = std::chrono::system_clock::now() - std::chrono::milliseconds(90500);
  player.levelIndex = 3;
  // Passing index 5, the sixth level counted from one, sends the event; the two further increases
  // to 6 and 7 must not repeat it, which Only checks below.
  for (int i = 0; i < 4; ++i) player.IncreaseLevel();  // 3 -> 7 passes 4 -> 5 once

  gd::FakeEventAnalytics::Event milestone = Only(AnalyticsEventNames::LEVEL_MILESTONE);
  EXPECT_EQ(milestone.parameter, "reached_level_milestone");
  ASSERT_TRUE(std::holds_alternative<double>(milestone.value));
  // The clock runs on between setting the date and reaching the milestone, so up to a second of
  // difference is allowed.
  EXPECT_NEAR(std::get<double>(milestone.value), 90.5, 1.0);
  // A value cut to 90 would still lie within the tolerance above, so the fraction needs a check of
  // its own.
  EXPECT_NE(std::get<double>(milestone.value), std::floor(std::get<double>(milestone.value))) << "keeps the fractions";
}

TEST_F(AnalyticsTest, TheBenchmarkReportIsLoggedAndSentAsJsonText) {
  BenchmarkData data;
  // The 2000 sample is expected as the maximum but not in the average: the report gives 59.9,
  // where a plain mean of both samples would be 1029.95.
  data.SetFPSData(2000);
  data.SetFPSData(59.9f);
  data.durationInMS = 5000;
  Analytics().SendBenchmarkData(data);

  // Compared as text, which also fixes the order of the members and the number format: 59.9f has
  // to print as 59.9, without the extra digits it shows when widened to double.
  const std::string json = R"({"averageFPS":59.9,"maxFPS":2000.0,"minFPS":59.9,"durationInMS":5000.0})";
  EXPECT_TRUE(gd::Log::Contains("Benchmark Data Send: " + json));
  gd::FakeEventAnalytics::Event sent = Only("benchmark_completed");
  EXPECT_EQ(sent.parameter, "benchmark");
  // The report travels as one string value, so the alternative is checked before std::get reads
  // it.
  ASSERT_TRUE(std::holds_alternative<std::string>(sent.value));
  EXPECT_EQ(std::get<std::string>(sent.value), json);
}

// [SECTION] the JSON-lines file

class AnalyticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is a static instance, so one left from an earlier test would carry its counts
    // and its file into this one.
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    // mkdtemp writes the folder's name over the X characters in place, so it needs a writable
    // buffer and not a temporary's c_str().
    std::string pattern = (std::filesystem::temp_directory_path() / "gd-analytics-XXXXXX").string();
    // mkdtemp returns null when it cannot create the folder; `dir` then stays empty.
    if (char* made = mkdtemp(pattern.data())) dir = made;
  }
  void TearDown() override {
    ResetStatics();
    // The tests' stores are locals of the test body, so the pointer to the current one must not
    // stay behind for the next test.
    gd::PreferencesStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
    // The print level is shared by the whole process, so the silence chosen in SetUp has to be
    // lifted again.
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }
  std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    // parse throws on a line that is not complete JSON, which fails the test; a missing file
    // simply gives an empty list.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(AnalyticsFileTest, EachCallIsOneJsonLineInTheDataFolder) {
  gd::PreferencesStore store(dir / "data");
  gd::PreferencesStore::SetCurrent(&store);
  PlayerData::Instance().levelIndex = 6;
  AnalyticEventManager& analytics = AnalyticEventManager::Instance();
  analytics.InvokeEvent(AnalyticEventType::ON_GAME_START);
  analytics.InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
  analytics.InvokeEvent(AnalyticEventType::ON_LEVEL_FINISHED);
  BenchmarkData data;
  // A report without samples is enough, since only the line's name and type are checked here.
  analytics.SendBenchmarkData(data);

  std::vector<nlohmann::json> lines = ReadLines(dir / "data" / "analytics.jsonl");
  // With the lines of the "game" client gone, the indexes below count only the progression and
  // event clients.
  std::erase_if(lines, [](const nlohmann::json& l) { return l["client"] == "game"; });  // our economy lines
  // One line for the game start, two for the level start, three for the finish and one for the
  // benchmark make 7.
  ASSERT_EQ(lines.size(), 7u);
  for (const nlohmann::json& line : lines) {
    ASSERT_TRUE(line.contains("time") && line["time"].is_string()) << line;
    // The trailing Z marks the time as UTC in ISO 8601 form.
    EXPECT_EQ(line["time"].get<std::string>().back(), 'Z');
  }
  EXPECT_EQ(lines[0]["client"], "progression");
  EXPECT_EQ(lines[0]["name"], "game_start");
  EXPECT_EQ(lines[1]["client"], "events");
  EXPECT_EQ(lines[1]["name"], "start_level");
  EXPECT_EQ(lines[1]["parameter"], "level_started_by_session");
  EXPECT_EQ(lines[1]["value"], 1);
  EXPECT_EQ(lines[1]["type"], "int");
  EXPECT_EQ(lines[2]["name"], "level_start");
  EXPECT_EQ(lines[2]["level"], 6);
  // The test leaves levelRetry alone, so the attempt is that of a fresh record.
  EXPECT_EQ(lines[2]["attempt"], 0);
  EXPECT_EQ(lines[3]["name"], "finish_level");
  EXPECT_EQ(lines[3]["type"], "double");
  // The level ends right after it starts, so the duration may be zero; it must still be written as
  // a floating-point number and not as a bare integer.
  EXPECT_TRUE(lines[3]["value"].is_number_float());
  EXPECT_EQ(lines[4]["name"], "level_generated");
  EXPECT_EQ(lines[5]["name"], "level_complete");
  EXPECT_EQ(lines[6]["name"], "benchmark_completed");
  EXPECT_EQ(lines[6]["type"], "string");
}

TEST_F(AnalyticsFileTest, AHeadlessRunOfTheGameLeavesItsAnalyticsInTheDataFolder) {
  std::string output;
  // The captured output is printed when the exit code is not 0, which is the only hint at the
  // cause since the log itself is silent.
  ASSERT_EQ(RunGeardash("--headless --seconds 7 --log-level silent --data-dir " + (dir / "data").string(), &output), 0)
      << output;
  std::vector<nlohmann::json> lines = ReadLines(dir / "data" / "analytics.jsonl");
  std::vector<std::string> names;
  for (const nlohmann::json& line : lines) names.push_back(line["name"]);
  // The start-up reports the game start; the first start's benchmark ends behind the loading screen.
  ASSERT_FALSE(names.empty());
  // Lines of every client are kept here, so the game start has to come before anything else the
  // program reports.
  EXPECT_EQ(names.front(), "game_start");
  EXPECT_EQ(std::count(names.begin(), names.end(), "benchmark_completed"), 1);
}

TEST_F(AnalyticsFileTest, ALaterRunAppendsToTheSameFile) {
  {
    gd::PreferencesStore store(dir);
    gd::PreferencesStore::SetCurrent(&store);
    AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_GAME_START);
    // Resetting inside the block lets the manager go while its store still exists. The next
    // Instance() call then builds a new one on the same folder, as a later start of the game does.
    ResetStatics();
  }
  gd::PreferencesStore store(dir);
  gd::PreferencesStore::SetCurrent(&store);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_GAME_START);
  // One line from each run; opening the file for overwriting would leave just the second.
  EXPECT_EQ(ReadLines(dir / "analytics.jsonl").size(), 2u);
}

TEST_F(AnalyticsFileTest, AnUnwritableFileIsOneWarningAndTheGameGoesOn) {
  std::filesystem::create_directories(dir / "analytics.jsonl");  // a folder where the file should be
  gd::JsonLinesFile file(dir / "analytics.jsonl");
  // The file object lives on the stack, so the shared pointer gets a deleter that does nothing;
  // the default one would call delete on a local. The client is declared after the file and is
  // therefore destroyed before it.
  gd::JsonLinesEventAnalytics client(std::shared_ptr<gd::JsonLinesFile>(&file, [](gd::JsonLinesFile*) {}));
  client.LogEvent("start_level", "level_started_by_session", 1);
  client.LogEvent("start_level", "level_started_by_session", 2);
  // Two writes fail but the warning comes once, so a folder that stays unwritable does not fill
  // the log; the dropped count below still covers both lines.
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 1u);
  EXPECT_TRUE(gd::Log::Contains((dir / "analytics.jsonl").string()));
  EXPECT_EQ(file.written(), 0u);
  EXPECT_EQ(file.dropped(), 2u);
}

TEST_F(AnalyticsFileTest, InMemoryPreferencesKeepNoFile) {
  // A store built without a folder has no place for the file. That is a normal state, so the
  // manager has no file and gives no warning.
  gd::PreferencesStore store;
  gd::PreferencesStore::SetCurrent(&store);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_GAME_START);
  EXPECT_EQ(AnalyticEventManager::Instance().file(), nullptr);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);
}

TEST_F(AnalyticsFileTest, StringsDoublesAndOddTextStayValidJson) {
  std::filesystem::path path = dir / "values.jsonl";
  {
    // The time source is replaced by a constant so that the first line can be compared as a whole.
    // The block ends the client, and with it the file, before the lines are read.
    gd::JsonLinesEventAnalytics client(std::make_shared<gd::JsonLinesFile>(path), [] { return std::string("T"); });
    client.LogEvent("benchmark_completed", "benchmark", std::string(R"({"a":1})"));
    // These two bytes are not valid UTF-8, which nlohmann's dump rejects with an exception by
    // default; here the call must get through and leave a line that parses.
    client.LogEvent("odd", "bytes", std::string("\xff\xfe"));
    // JSON has no infinity, so the value becomes null while the type still says double.
    client.LogEvent("finish_level", "finish_time", std::numeric_limits<double>::infinity());
  }
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three calls must give three lines, odd ones included, and the indexes below rely on it.
  ASSERT_EQ(lines.size(), 3u);
  // The benchmark's string parameter is the JSON text itself, not a nested object.
  EXPECT_EQ(
      lines[0],
      R"({"time":"T","client":"events","name":"benchmark_completed","parameter":"benchmark","value":"{\"a\":1}","type":"string"})");
  nlohmann::json odd;
  EXPECT_NO_THROW(odd = nlohmann::json::parse(lines[1]));
  EXPECT_EQ(nlohmann::json::parse(lines[2])["value"], nullptr);
  EXPECT_EQ(nlohmann::json::parse(lines[2])["type"], "double");
}

// [SECTION] delivery to a collector


// Takes every POST as the collector would, on the sender's worker thread.
class RecordingTransport : public gd::HttpTransport {
 public:
  // The tests here are about posts, so a Get is answered with a default response.
  gd::HttpResponse Get(const std::string&, double, std::size_t, const std::atomic<bool>&) override { return {}; }
  gd::HttpResponse Post(const std::string& url, const std::string& body, const std::string&, double, std::size_t,
                        const std::atomic<bool>&) override {
    // Posts arrive on the sender's worker thread; the lock keeps the address and body lists in
    // step with each other.
    std::lock_guard<std::mutex> lock(mutex);
    urls.push_back(url);
    bodies.push_back(body);
    gd::HttpResponse r;
    // An answered 200 counts as delivered, and the wait for an empty queue in the delivery test
    // depends on that.
    r.outcome = gd::HttpResponse::Outcome::Answered;
    r.status = 200;
    return r;
  }
  std::mutex mutex;
  std::vector<std::string> urls, bodies;
};

class AnalyticsDeliveryTest : public AnalyticsFileTest {
 protected:
  void TearDown() override {
    AnalyticsFileTest::TearDown();  // the manager (and its sender) go before the transport does
    // The collector's address is a process-wide setting, so it is cleared for the tests that
    // follow.
    gd::AnalyticsDelivery::Set({});
    gd::Services::Reset();
  }
  // The tests tick this engine by hand, which gives a delivery the frames it needs to go on.
  gd::Engine engine;
};

TEST_F(AnalyticsDeliveryTest, WithoutACollectorTheFileIsTheOnlySink) {
  gd::PreferencesStore store(dir / "data");
  gd::PreferencesStore::SetCurrent(&store);
  auto http = std::make_shared<RecordingTransport>();
  // The transport is installed although no collector is set, so that an unwanted post would be
  // recorded and not go unnoticed.
  gd::Services::SetHttpTransport(http);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_FINISHED);
  AnalyticEventManager::Instance().FlushAnalyticsAtExit();
  EXPECT_EQ(AnalyticEventManager::Instance().queue(), nullptr);
  // The five are start_level, level_start, finish_level, level_generated and level_complete.
  EXPECT_EQ(ReadLines(dir / "data" / "analytics.jsonl").size(), 7u);  // 5, a run start and the session's end
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "analytics-queue.jsonl"));
  EXPECT_TRUE(http->bodies.empty());
}

TEST_F(AnalyticsDeliveryTest, TheLevelsEndSendsTheFilesObjectsWithAnIdEach) {
  gd::PreferencesStore store(dir / "data");
  gd::PreferencesStore::SetCurrent(&store);
  auto http = std::make_shared<RecordingTransport>();
  gd::Services::SetHttpTransport(http);
  // Nothing is opened at this address: the transport installed above takes the post.
  gd::AnalyticsDelivery::Set({"http://127.0.0.1:1/in"});
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_CAR_SELECTED);
  // start_level, level_start, the run's start and select_car make 4.
  EXPECT_EQ(AnalyticEventManager::Instance().queue()->size(), 4u);  // nothing is sent before the level ends
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_LEVEL_FINISHED);
  // The post happens on another thread while its result is taken in during ticks, so the loop
  // alternates ticks with short sleeps. The limit of 2000 rounds turns a delivery that hangs into
  // a failed test instead of an endless one.
  for (int i = 0; i < 2000 && !AnalyticEventManager::Instance().queue()->empty(); ++i) {
    engine.Tick(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(AnalyticEventManager::Instance().queue()->empty());
  std::vector<nlohmann::json> file = ReadLines(dir / "data" / "analytics.jsonl");
  std::vector<nlohmann::json> sent;
  std::set<std::string> ids;
  // A body can hold several lines, one object on each; reading the bodies in posting order
  // restores the order of the events.
  for (const std::string& body : http->bodies) {
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);) sent.push_back(nlohmann::json::parse(line));
  }
  // Asserted because the loop below uses the same index for both lists.
  ASSERT_EQ(sent.size(), file.size());
  // The session is taken from the first line and expected on all the others, whatever its value.
  const nlohmann::json session = sent.front()["session"];
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ids.insert(sent[i]["id"].get<std::string>());
    EXPECT_EQ(sent[i]["session"], session);
    // The id and the session are what the sent copy has beyond the file. With both removed, the
    // two objects must be equal.
    sent[i].erase("id");
    sent[i].erase("session");
    EXPECT_EQ(sent[i], file[i]) << i;  // the same objects, in the same order
  }
  // A set drops duplicates, so equal sizes mean that no two lines share an id.
  EXPECT_EQ(ids.size(), sent.size());
  EXPECT_EQ(http->urls.front(), "http://127.0.0.1:1/in");
}

// [SECTION] the envelope and consent

class CapturingSink : public gd::AnalyticsLineSink {
 public:
  // The view is copied into a string, because the text it points to need not outlive the call.
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

TEST_F(AnalyticsFileTest, TheEnvelopeFollowsTheLinesOwnMembersAndLeavesOtherTextAlone) {
  auto sink = std::make_shared<CapturingSink>();
  AnalyticsEnvelope envelope(sink);
  struct Case {
    const char* line;
    const char* startsWith;  // what the enveloped line begins with; nullptr: handed on unchanged
  };
  // The second case has a brace inside a string and blanks after the object, so the members must
  // go before the object's real end, not the first brace found. An empty object takes them without
  // a leading comma. An array, empty text and a torn object are no complete objects and pass
  // through as they are.
  for (const Case& c : std::vector<Case>{{R"({"a":1})", R"({"a":1,"schema":2,)"},
                                         {"{\"a\":\"}\"}  \n", R"({"a":"}","schema":2,)"},
                                         {"{}", R"({"schema":2,)"},
                                         {"[1]", nullptr},
                                         {"", nullptr},
                                         {"{\"torn\":", nullptr}}) {
    // The sink is shared by all cases, so lines[0] has to be the one of this case.
    sink->lines.clear();
    envelope.WriteLine(c.line);
    // One line in gives one line out, also when the text is not enveloped.
    ASSERT_EQ(sink->lines.size(), 1u) << c.line;
    if (!c.startsWith) {
      EXPECT_EQ(sink->lines[0], c.line);
      continue;
    }
    // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
    EXPECT_EQ(sink->lines[0].rfind(c.startsWith, 0), 0u) << sink->lines[0];
    // With exceptions switched off, broken text parses to a discarded value that is no object, so
    // the check fails with the line printed instead of throwing.
    EXPECT_TRUE(nlohmann::json::parse(sink->lines[0], nullptr, false).is_object()) << sink->lines[0];
  }
}

TEST_F(AnalyticsFileTest, EveryLineCarriesTheEnvelopeWithANumericSequenceAndTheLevelAsPlayersCountIt) {
  AnalyticsContext context;
  context.platform = "browser";
  context.device = "phone";
  context.os = "android";
  context.locale = "de-DE";
  context.source = "test";
  // The context is static and must be in place before the first event is raised.
  AnalyticsEnvelope::SetContext(context);
  gd::Engine engine;
  // The screenWidth and screenHeight members checked below come from this size.
  engine.input().SetScreenSize(1170, 2532);
  gd::PreferencesStore store(dir / "data");
  gd::PreferencesStore::SetCurrent(&store);
  PlayerData::Instance().levelIndex = 6;
  AnalyticEventManager& analytics = AnalyticEventManager::Instance();
  // Four starts of three lines each give at least 12 lines, enough to take the sequence past 9.
  for (int i = 0; i < 4; ++i) analytics.InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
  // The lines are already made by now; clearing the context keeps these values out of later tests.
  AnalyticsEnvelope::SetContext({});

  std::vector<nlohmann::json> lines = ReadLines(dir / "data" / "analytics.jsonl");
  ASSERT_GE(lines.size(), 12u);  // each start: start_level, level_start, run_start
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json& l = lines[i];
    EXPECT_EQ(l["seq"], i + 1) << l;  // 10 after 9, as a number
    EXPECT_EQ(l["schema"], AnalyticsEnvelope::kSchemaVersion);
    EXPECT_EQ(l["app"], std::string(AnalyticsEnvelope::AppVersion()));
    EXPECT_EQ(l["content"].get<std::string>().size(), 12u);
    EXPECT_EQ(l["platform"], "browser");
    EXPECT_EQ(l["device"], "phone");
    EXPECT_EQ(l["os"], "android");
    EXPECT_EQ(l["locale"], "de-DE");
    EXPECT_EQ(l["screenWidth"], 1170);
    EXPECT_EQ(l["screenHeight"], 2532);
    EXPECT_EQ(l["source"], "test");
    EXPECT_EQ(l["clock"], "real");
    // Players count from one, so index 6 is level 7. The envelope adds this beside the progression
    // client's own `level`, which stays 6.
    EXPECT_EQ(l["levelNumber"], 7);
  }
  // The event's own members come first, as they always were.
  std::ifstream in(dir / "data" / "analytics.jsonl");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind(R"({"time":")", 0), 0u) << first;
  EXPECT_NE(first.find(R"("client":"events","name":"start_level","parameter":"level_started_by_session",)"
                       R"("value":1,"type":"int","schema":2,)"),
            std::string::npos)
      << first;
  EXPECT_EQ(lines[1]["level"], 6) << "the progression client keeps the record's index";
}

TEST(AnalyticsLocale, ComesFromTheEnvironmentInBcp47Form) {
  struct Case {
    const char *lcAll, *lang, *expected;
  };
  const char* savedAll = std::getenv("LC_ALL");
  const char* savedLang = std::getenv("LANG");
  // The pointers from getenv may no longer be valid once the environment changes, so the texts are
  // copied now. Later the pointers just tell a variable that was set from one that was not.
  std::string keepAll = savedAll ? savedAll : "", keepLang = savedLang ? savedLang : "";
  // LC_MESSAGES ranks between LC_ALL and LANG in the POSIX order, so a value from the host could
  // decide the cases that set only LANG.
  unsetenv("LC_MESSAGES");
  // The encoding after the dot and the modifier after the @ are dropped and the underscore becomes
  // a hyphen: "sr_RS@latin" gives "sr-RS". LC_ALL wins over LANG. "C" and a missing setting give
  // "und", the tag for an undetermined language.
  for (const Case& c : std::vector<Case>{{nullptr, "de_DE.UTF-8", "de-DE"},
                                         {"pt_BR", "de_DE.UTF-8", "pt-BR"},
                                         {nullptr, "C", "und"},
                                         {nullptr, nullptr, "und"},
                                         {nullptr, "sr_RS@latin", "sr-RS"}}) {
    // nullptr stands for a variable that is absent, which is a different state from one that is
    // set but empty.
    c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
    c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
    EXPECT_EQ(AnalyticsEnvelope::LocaleFromEnvironment(), c.expected) << (c.lang ? c.lang : "-");
  }
  // The environment belongs to the whole process, so later tests must find both variables as they
  // were, absent ones included.
  savedAll ? setenv("LC_ALL", keepAll.c_str(), 1) : unsetenv("LC_ALL");
  savedLang ? setenv("LANG", keepLang.c_str(), 1) : unsetenv("LANG");
}

TEST_F(AnalyticsDeliveryTest, SwitchedOffNothingIsKeptQueuedOrSentAndWhatWaitedIsThrownAway) {
  gd::PreferencesStore store(dir / "data");
  gd::PreferencesStore::SetCurrent(&store);
  auto http = std::make_shared<RecordingTransport>();
  gd::Services::SetHttpTransport(http);
  gd::AnalyticsDelivery::Set({"http://127.0.0.1:1/in"});
  AnalyticEventManager& analytics = AnalyticEventManager::Instance();
  analytics.InvokeEvent(AnalyticEventType::ON_LEVEL_STARTED);
  const std::size_t kept = ReadLines(dir / "data" / "analytics.jsonl").size();
  // Something has to be waiting here, or the empty queue after the switch would prove nothing.
  ASSERT_GT(analytics.queue()->size(), 0u);

  PlayerSettings::Instance().SetAnalytics(false);
  EXPECT_TRUE(analytics.queue()->empty()) << "the waiting lines go, unsent";
  analytics.InvokeEvent(AnalyticEventType::ON_CAR_SELECTED);
  analytics.InvokeEvent(AnalyticEventType::ON_LEVEL_FINISHED);
  analytics.FlushAnalyticsAtExit(0.2);
  // These frames give a delivery the chance to run, so that the empty transport below means
  // something.
  for (int i = 0; i < 50; ++i) engine.Tick(1.0f / 60);
  EXPECT_TRUE(analytics.queue()->empty());
  EXPECT_EQ(ReadLines(dir / "data" / "analytics.jsonl").size(), kept) << "nothing written while off";
  EXPECT_TRUE(http->bodies.empty());
  // The choice is stored at once, so the next start finds it.
  EXPECT_NE(store.GetString(PlayerSettings::PREFS_KEY).find(R"("analytics":false)"), std::string::npos);

  PlayerSettings::Instance().SetAnalytics(true);
  analytics.InvokeEvent(AnalyticEventType::ON_CAR_SELECTED);
  std::vector<nlohmann::json> lines = ReadLines(dir / "data" / "analytics.jsonl");
  // One new line only: the two events raised while analytics was off are not caught up afterwards.
  ASSERT_EQ(lines.size(), kept + 1);
  EXPECT_EQ(lines.back()["name"], "select_car");
  EXPECT_EQ(analytics.queue()->size(), 1u);
}

}  // namespace
}  // namespace game::test
