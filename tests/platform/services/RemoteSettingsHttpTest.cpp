// The real remote-settings client against a real HTTP server on 127.0.0.1, through libcurl, and against files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/services/Services.h"
#include "platform/services/http/CurlHttpTransport.h"

namespace gd {
namespace {

using test::AwaitResult;
using test::LocalHttpServer;
using Reply = LocalHttpServer::Reply;

// The type of a default also decides what a document may hold for its key: 200 asks for a whole
// number, true for a boolean, 8.0f for a number.
const RemoteDefaults kDefaults = {
    {"character_forward_speed", 8.0f},
    {"collectible_value", 200},
    {"use_vibration", true},
};

class RemoteSettingsFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetPrintLevel(LogLevel::Silent);
    Log::Clear();
  }
  void TearDown() override { Log::SetPrintLevel(LogLevel::Message); }

  std::unique_ptr<DocumentRemoteSettingsClient> Client(const std::string& location, double timeout = 5) {
    auto client = std::make_unique<DocumentRemoteSettingsClient>(RemoteSettingsSource{location, timeout},
                                                                 std::make_shared<CurlHttpTransport>());
    (void)client->SetDefaults(kDefaults);
    return client;
  }
  AsyncResult<> FetchNow(RemoteSettingsClient& client, double cacheExpiration = 0) {
    bool ended = false;
    AsyncResult<> r = AwaitResult(engine, client.Fetch(cacheExpiration), &ended);
    EXPECT_TRUE(ended) << "the fetch did not end";
    return r;
  }
  static std::string LogText() {
    std::string all;
    for (const LogLine& l : Log::Lines()) (all += l.text) += "\n";
    return all;
  }

  Engine engine;
};

TEST_F(RemoteSettingsFetch, ServedDocumentBecomesActiveOnActivation) {
  LocalHttpServer server(
      Reply{200, R"({"character_forward_speed": 12.5, "collectible_value": 500, "use_vibration": false})"});
  auto client = Client(server.Url());
  AsyncResult<> r = FetchNow(*client);
  EXPECT_TRUE(r.IsCompleted()) << r.error;
  EXPECT_EQ(client->Info().lastFetchStatus, LastFetchStatus::Success);
  // rfind with position 0 makes this a check of how the request begins: its method, path and HTTP
  // version.
  EXPECT_EQ(server.lastRequest().rfind("GET /settings.json HTTP/1.1\r\n", 0), 0u) << server.lastRequest();

  // Fetched values wait for activation; until then the defaults answer.
  EXPECT_EQ(client->GetValue("collectible_value").asLong, 200);
  EXPECT_EQ(client->GetValue("collectible_value").source, ValueSource::Default);
  (void)client->Activate();
  EXPECT_DOUBLE_EQ(client->GetValue("character_forward_speed").asDouble, 12.5);
  EXPECT_EQ(client->GetValue("collectible_value").asLong, 500);
  EXPECT_FALSE(client->GetValue("use_vibration").asBool);
  EXPECT_EQ(client->GetValue("use_vibration").source, ValueSource::Remote);
  EXPECT_EQ(Log::Count(LogLevel::Error) + Log::Count(LogLevel::Warning), 0u) << LogText();
}

// A key is looked up in three places in turn: the activated document, then the defaults, then a
// static zero. The source of the value tells which of them answered.
TEST_F(RemoteSettingsFetch, KeysTheServiceLacksFallBackToDefaultsThenZero) {
  LocalHttpServer server(Reply{200, R"({"collectible_value": 300, "level_length_multiplier": 2.5})"});
  auto client = Client(server.Url());
  ASSERT_TRUE(FetchNow(*client).IsCompleted());
  (void)client->Activate();
  EXPECT_EQ(client->GetValue("collectible_value").asLong, 300);
  EXPECT_DOUBLE_EQ(client->GetValue("level_length_multiplier").asDouble, 2.5);  // keys without a default count
  RemoteValue speed = client->GetValue("character_forward_speed");
  EXPECT_EQ(speed.source, ValueSource::Default);
  EXPECT_DOUBLE_EQ(speed.asDouble, 8.0);
  // Neither the document nor the defaults have this key, so it reads as zero in every type rather
  // than failing.
  RemoteValue none = client->GetValue("character_circular_speed");
  EXPECT_EQ(none.source, ValueSource::Static);
  EXPECT_EQ(none.asDouble, 0);
  EXPECT_EQ(none.asLong, 0);
  EXPECT_FALSE(none.asBool);
}

TEST_F(RemoteSettingsFetch, HugeIntegersKeepTheirLowBits) {
  LocalHttpServer server(Reply{200, R"({"collectible_value": 4294967496, "vibration_ultra": 18446744073709551615})"});
  auto client = Client(server.Url());
  ASSERT_TRUE(FetchNow(*client).IsCompleted());
  (void)client->Activate();
  // 4294967496 is 2^32 + 200. Cut to 32 bits it would become 200, which is also the default, so
  // the full number has to come through.
  EXPECT_EQ(client->GetValue("collectible_value").asLong, 4294967496);
  EXPECT_EQ(client->GetValue("vibration_ultra").asLong, -1);  // above the signed range: the same 64 bits
}

// Each failed answer: how the task ends, what the last-fetch information says, and what the client logs.
TEST_F(RemoteSettingsFetch, FailedAnswersMapToStatusesAndReasons) {
  struct Case {
    const char* name;
    Reply reply;
    FetchFailureReason reason;
    LogLevel level;
    const char* logged;
  };
  const Case cases[] = {
      {"server error", Reply{500, "oops"}, FetchFailureReason::Error, LogLevel::Warning, "HTTP 500 from http://"},
      {"not found", Reply{404, ""}, FetchFailureReason::Error, LogLevel::Warning, "HTTP 404 from"},
      {"malformed", Reply{200, R"({"collectible_value": 3)"}, FetchFailureReason::Invalid, LogLevel::Error,
       "not a JSON document"},
      {"number out of range", Reply{200, R"({"collectible_value": 1e999})"}, FetchFailureReason::Invalid,
       LogLevel::Error, "number overflow parsing '1e999'"},  // used to end every client that asked
      {"not an object", Reply{200, "[1, 2]"}, FetchFailureReason::Invalid, LogLevel::Error,
       "expected one JSON object of key -> value, found array"},
      {"wrong types", Reply{200, R"({"collectible_value": "many", "use_vibration": 1, "character_forward_speed": 9})"},
       FetchFailureReason::Invalid, LogLevel::Error,
       "\"collectible_value\": expected a whole number, found a string; \"use_vibration\": expected a boolean, "
       "found a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    LocalHttpServer server(c.reply);
    // A user, a password and a query in the source: none of them may reach a log line.
    const std::string withSecrets = "http://alice:s3cret@" + server.Url().substr(7) + "?token=t0ken";
    auto client = Client(withSecrets);
    AsyncResult<> r = FetchNow(*client);
    EXPECT_TRUE(r.IsFaulted());
    EXPECT_EQ(client->Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(client->Info().lastFetchFailureReason, c.reason);
    ASSERT_EQ(Log::Lines().size(), 1u) << LogText();
    EXPECT_EQ(Log::Lines()[0].level, c.level);
    EXPECT_NE(Log::Lines()[0].text.find(c.logged), std::string::npos) << Log::Lines()[0].text;
    EXPECT_NE(Log::Lines()[0].text.find(server.Url()), std::string::npos) << "names the source";
    for (const char* secret : {"alice", "s3cret", "t0ken"})
      EXPECT_EQ(Log::Lines()[0].text.find(secret), std::string::npos) << Log::Lines()[0].text;
    // Nothing of a refused document is kept: the defaults still answer.
    (void)client->Activate();
    EXPECT_EQ(client->GetValue("character_forward_speed").asDouble, 8.0);
  }
}

TEST_F(RemoteSettingsFetch, ThrottledUntilRetryAfterAndNotAskedAgainMeanwhile) {
  LocalHttpServer server(Reply{429, "", {"Retry-After: 120"}});
  auto client = Client(server.Url());
  // Taken before the request, so the measured wait is the 120 seconds plus the time the fetch
  // took. The bounds of 119 and 125 leave room for clock rounding and a slow machine.
  auto before = std::chrono::system_clock::now();
  EXPECT_TRUE(FetchNow(*client).IsFaulted());
  const FetchInfo& info = client->Info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  auto wait = std::chrono::duration<double>(info.throttledEndTime - before).count();
  EXPECT_GE(wait, 119);
  EXPECT_LT(wait, 125);
  EXPECT_TRUE(Log::Contains("asks to wait 120 s (HTTP 429)"));

  // An expiration of 0 would normally ask the server, but the throttle comes first: the fetch
  // fails with the same reason and the request count stays at 1.
  EXPECT_TRUE(FetchNow(*client).IsFaulted());
  EXPECT_EQ(client->Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_EQ(server.requests(), 1) << "a throttled client does not ask before the time is up";
}

TEST_F(RemoteSettingsFetch, ServerThatNeverAnswersTimesOut) {
  // This server takes the request and never replies, so only the client's own timeout of 0.3
  // seconds can end the fetch.
  LocalHttpServer server(Reply{200, "{}", {}, /*silent=*/true});
  auto client = Client(server.Url(), 0.3);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(FetchNow(*client).IsFaulted());
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Far above the 0.3 seconds on purpose: it catches a timeout that is ignored without failing on
  // a busy machine.
  EXPECT_LT(took, 5.0);
  EXPECT_EQ(client->Info().lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_TRUE(Log::Contains("no answer from " + server.Url() + " within 0.3 s")) << LogText();
  // A timeout is not followed by a second try within the same fetch.
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(RemoteSettingsFetch, NoServerAtThePortIsAnError) {
  std::string url;
  {
    // Started only to learn a port that was free a moment ago. It closes at the end of the block,
    // so nothing listens there when the client connects.
    LocalHttpServer gone(Reply{});
    url = gone.Url();
  }
  auto client = Client(url);
  EXPECT_TRUE(FetchNow(*client).IsFaulted());
  EXPECT_EQ(client->Info().lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_TRUE(Log::Contains("cannot fetch " + url + " (")) << LogText();
}

TEST_F(RemoteSettingsFetch, CacheExpirationReusesAFreshSuccess) {
  LocalHttpServer server(Reply{200, R"({"collectible_value": 1})"});
  auto client = Client(server.Url());
  ASSERT_TRUE(FetchNow(*client).IsCompleted());
  // The last success is younger than 3600 seconds, so the fetch completes without asking the
  // server and the count stays at 1.
  ASSERT_TRUE(FetchNow(*client, 3600).IsCompleted());
  EXPECT_EQ(server.requests(), 1);
  ASSERT_TRUE(FetchNow(*client, 0).IsCompleted());
  EXPECT_EQ(server.requests(), 2) << "a cache expiration of zero always asks afresh";
}

TEST_F(RemoteSettingsFetch, ClientGoingAwayMidFetchCancelsAndResumesNobody) {
  LocalHttpServer server(Reply{200, "{}", {}, /*silent=*/true});
  // The timeout is 30 seconds, so a client that goes away in under 5 must have cancelled the
  // transfer and not waited for it to run out.
  auto client = Client(server.Url(), 30);
  auto awaited = test::StartAwait(client->Fetch(0));
  // Waits until the request has reached the server; otherwise the client might be destroyed before
  // the transfer had begun.
  ASSERT_TRUE(test::RunUntil(engine, [&] { return server.requests() == 1; }));
  auto start = std::chrono::steady_clock::now();
  client.reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  // A waiter posted by the cancelled fetch would run in one of these ticks, so the check after
  // them covers late wake-ups too.
  for (int i = 0; i < 5; ++i) engine.Tick(1.0f / 60.0f);
  EXPECT_FALSE(awaited->done);
}

TEST_F(RemoteSettingsFetch, FileSource) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gd-remote-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "good.json") << R"({"collectible_value": 250})";
  std::ofstream(dir / "bad.json") << R"({"collectible_value": 2.5})";

  for (const std::string& location : {(dir / "good.json").string(), "file://" + (dir / "good.json").string()}) {
    SCOPED_TRACE(location);
    auto client = Client(location);
    ASSERT_TRUE(FetchNow(*client).IsCompleted());
    (void)client->Activate();
    EXPECT_EQ(client->GetValue("collectible_value").asLong, 250);
  }

  // A file's values land two frames on however slow the machine: a headless run must not depend on a thread's
  // pace (the answer reached the game a few frames later under load, and two runs of one play differed).
  {
    auto client = Client((dir / "good.json").string());
    auto awaited = test::StartAwait(client->Fetch(0));
    for (int frame = 0; frame < 2; ++frame) engine.Tick(1.0f / 60.0f);  // the read's frame, then the waiter's
    EXPECT_TRUE(awaited->done);
    EXPECT_EQ(client->Info().lastFetchStatus, LastFetchStatus::Success);
  }

  auto bad = Client((dir / "bad.json").string());
  EXPECT_TRUE(FetchNow(*bad).IsFaulted());
  EXPECT_EQ(bad->Info().lastFetchFailureReason, FetchFailureReason::Invalid);
  EXPECT_TRUE(
      Log::Contains((dir / "bad.json").string() + ": \"collectible_value\": expected a whole number, found 2.5"))
      << LogText();

  auto missing = Client((dir / "missing.json").string());
  EXPECT_TRUE(FetchNow(*missing).IsFaulted());
  EXPECT_EQ(missing->Info().lastFetchFailureReason, FetchFailureReason::Error);
  EXPECT_TRUE(Log::Contains("cannot read " + (dir / "missing.json").string())) << LogText();
  std::filesystem::remove_all(dir);
}

// A redirect is followed only to the same scheme and host; a settings server cannot send the game elsewhere.
TEST_F(RemoteSettingsFetch, RedirectsStayOnTheSameSchemeAndHost) {
  LocalHttpServer target(Reply{200, R"({"collectible_value": 321})"});
  const std::string port = target.Url().substr(target.Url().rfind(':') + 1);
  {
    LocalHttpServer same(Reply{302, "", {"Location: " + target.Url("/moved.json")}});
    auto client = Client(same.Url());
    ASSERT_TRUE(FetchNow(*client).IsCompleted()) << LogText();
    (void)client->Activate();
    EXPECT_EQ(client->GetValue("collectible_value").asLong, 321);
    EXPECT_EQ(target.requests(), 1);
  }
  // The first differs in the host and the second in the scheme. Host names are compared as
  // written: localhost is refused although it leads to the same machine as 127.0.0.1.
  const std::string elsewhere[] = {"http://localhost:" + port + "/settings.json", "https://127.0.0.1:" + port + "/"};
  for (const std::string& location : elsewhere) {
    SCOPED_TRACE(location);
    Log::Clear();
    LocalHttpServer redirecting(Reply{301, "", {"Location: " + location}});
    auto client = Client(redirecting.Url());
    EXPECT_TRUE(FetchNow(*client).IsFaulted());
    EXPECT_EQ(client->Info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(Log::Contains("refused the redirect from " + redirecting.Url() + " to " + location)) << LogText();
  }
  // The one request is the permitted redirect from the block above; the refused ones added none.
  EXPECT_EQ(target.requests(), 1) << "no request reached the other host";
}

// A file source is a regular file of bounded size: a FIFO would hang the read, /dev/zero would grow without end.
TEST_F(RemoteSettingsFetch, FileSourcesThatAreNoFilesFailAtOnce) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gd-remote-dev-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // If the FIFO could not be made, its case would test a missing file instead, so the test stops
  // here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string sources[] = {(dir / "fifo").string(), "/dev/zero", "/dev/full", dir.string()};
  for (const std::string& location : sources) {
    SCOPED_TRACE(location);
    Log::Clear();
    auto client = Client(location);
    EXPECT_TRUE(FetchNow(*client).IsFaulted());
    EXPECT_EQ(client->Info().lastFetchFailureReason, FetchFailureReason::Error);
    // The message goes on with the kind of thing found at the path. Its start is enough to show
    // that the source was turned away for what it is and not after a failed read.
    EXPECT_TRUE(Log::Contains("cannot read " + location + " (it is a")) << LogText();
  }
  std::filesystem::remove_all(dir);
}

TEST_F(RemoteSettingsFetch, SettingsFileIsBoundedAndItsTimeoutSensible) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gd-remote-file-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::string text;
    const char* why;
  };
  // 1e300 fits a double, so the file parses and the timeout is refused by its value. 1e999 does
  // not fit, so parsing fails and the error is about the document. The third text is over the size
  // limit because its filler alone is as long as the limit.
  const Case cases[] = {
      {R"({"source": "https://example.org/s.json", "timeoutSeconds": 1e300})", "\"timeoutSeconds\""},
      {R"({"source": "https://example.org/s.json", "timeoutSeconds": 1e999})", "expected a JSON object"},
      {"{\"source\": \"" + std::string(kMaxSettingsFileBytes, 'x') + "\"}", "larger than"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "remote-settings.json", std::ios::trunc) << c.text;
    RemoteSettingsSource source;
    std::string error;
    EXPECT_EQ(ReadRemoteSettingsFile((dir / "remote-settings.json").string(), source, error),
              SettingsFileResult::Malformed);
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
  // A Retry-After far in the future waits a day at most, so the throttle time stays a valid clock value.
  auto now = std::chrono::system_clock::now();
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter("Fri, 31 Dec 9999 23:59:59 GMT", now),
            DocumentRemoteSettingsClient::kMaxThrottleSeconds);
  // 999999999 seconds are more than 31 years, so the plain number is held to the same limit as the
  // date.
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter("999999999", now),
            DocumentRemoteSettingsClient::kMaxThrottleSeconds);
}

TEST_F(RemoteSettingsFetch, DependencyCheckNamesWhatIsMissing) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gd-remote-check-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::string location;
    bool http;
    DependencyStatus status;
  };
  const Case cases[] = {
      {"", true, DependencyStatus::UnavailableMissing},
      {"ftp://example.org/s.json", true, DependencyStatus::UnavailableInvalid},
      {"http://127.0.0.1:9/s.json", false, DependencyStatus::UnavailableOther},
      {"https://example.org/s.json", true, DependencyStatus::Available},
      // A file source is there or missing, as a service is: the shipped document is the default source, so a
      // missing file is the one way left to have no settings at all.
      {(dir / "values.json").string(), false, DependencyStatus::Available},
      {"file://" + (dir / "values.json").string(), false, DependencyStatus::Available},
      {(dir / "gone.json").string(), false, DependencyStatus::UnavailableMissing},
      {"file://" + (dir / "gone.json").string(), false, DependencyStatus::UnavailableMissing},
  };
  std::ofstream(dir / "values.json") << "{}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::shared_ptr<HttpTransport> http;
    if (c.http) http = std::make_shared<CurlHttpTransport>();
    DocumentRemoteSettingsClient client({c.location, 1}, http);
    bool ok = false;
    AsyncResult<DependencyStatus> r = AwaitResult(engine, client.CheckDependencies(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r.value, c.status) << DependencyStatusName(r.value);
    if (c.status != DependencyStatus::Available) {
      EXPECT_TRUE(FetchNow(client).IsFaulted()) << "an unusable source reads nothing";
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gd
