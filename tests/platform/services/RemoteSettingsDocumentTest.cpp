// Reading settings documents, Retry-After values and the settings file that names the source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/services/DocumentRemoteSettingsClient.h"
#include "platform/services/RemoteSettingsClient.h"
#include "platform/services/Services.h"

namespace gd {
namespace {

// The keys with a fixed kind. A key that is not listed here may hold a number or a boolean, and
// nothing else.
const ValueKinds kKinds = {
    {"speed", ValueKind::Number},
    {"count", ValueKind::Integer},
    {"on", ValueKind::Bool},
};

TEST(RemoteDocument, ValueKindsDecideWhatIsAccepted) {
  struct Case {
    const char* text;
    bool ok;
    const char* problem;  // part of the error when refused
  };
  // A listed kind is strict: 1 is no boolean and true is no number. Whole numbers go by value and
  // not by spelling, so 3.0 passes as an integer and 2.5 does not. An empty object is a valid
  // document; an empty text is not.
  const Case cases[] = {
      {R"({"speed": 3, "count": 3, "on": true})", true, ""},
      {R"({"speed": 2.5, "count": 3.0})", true, ""},  // a whole number written with a fraction is still whole
      {R"({"unknown": 1.5, "other": false})", true, ""},
      {R"({})", true, ""},
      {R"({"count": 2.5})", false, "doc: \"count\": expected a whole number, found 2.5"},
      {R"({"on": 1})", false, "\"on\": expected a boolean, found a number"},
      {R"({"speed": true})", false, "\"speed\": expected a number, found a boolean"},
      {R"({"speed": null})", false, "\"speed\": expected a number, found null"},
      {R"({"unknown": [1]})", false, "\"unknown\": expected a number or a boolean, found array"},
      {R"({"unknown": "7"})", false, "found a string"},
      {R"("text")", false, "doc: expected one JSON object of key -> value, found string"},
      {R"({"speed": 1,})", false, "doc: not a JSON document ("},
      {"", false, "doc: not a JSON document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RemoteValues values;
    std::string error;
    EXPECT_EQ(ParseRemoteDocument(c.text, "doc", kKinds, values, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.problem), std::string::npos) << error;
      // One bad entry refuses the whole document, so no value may be left behind for the caller to
      // use by mistake.
      EXPECT_TRUE(values.empty());
    }
  }
}

// Each value can be read as a double, a long or a bool whatever its JSON type: 2.75 reads as the
// long 2, because the fraction is cut off and not rounded, and as true, because it is not zero.
TEST(RemoteDocument, ValuesReadInEveryType) {
  RemoteValues values;
  std::string error;
  ASSERT_TRUE(ParseRemoteDocument(R"({"speed": 2.75, "count": 3.0, "on": true, "big": 9223372036854775808})", "doc",
                                  kKinds, values, error))
      << error;
  EXPECT_DOUBLE_EQ(values["speed"].asDouble, 2.75);
  EXPECT_EQ(values["speed"].asLong, 2);
  EXPECT_TRUE(values["speed"].asBool);
  EXPECT_EQ(values["count"].asLong, 3);
  EXPECT_EQ(values["on"].asDouble, 1);
  EXPECT_EQ(values["on"].asLong, 1);
  // 9223372036854775808 is one more than the largest signed 64-bit number. Its bits read as signed
  // give the smallest one, while the double holds the power of two exactly.
  EXPECT_EQ(values["big"].asLong, INT64_MIN);  // 2^63 keeps its bits
  EXPECT_DOUBLE_EQ(values["big"].asDouble, 9223372036854775808.0);
  for (const auto& [key, v] : values) EXPECT_EQ(v.source, ValueSource::Remote) << key;
}

TEST(RemoteDocument, RetryAfterInSecondsOrAsAnHttpDate) {
  // A fixed time instead of the real clock, so the date cases have exact answers: 22:14:20 is 60
  // seconds later.
  auto now = std::chrono::system_clock::from_time_t(1700000000);  // Tue, 14 Nov 2023 22:13:20 GMT
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter("120", now), 120);
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter(" 7\r\n", now), 7);
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter("Tue, 14 Nov 2023 22:14:20 GMT", now), 60);
  // A date already past means no wait and gives 0. Below zero is kept for text that cannot be
  // read, so the caller can tell the two apart.
  EXPECT_EQ(DocumentRemoteSettingsClient::ParseRetryAfter("Tue, 14 Nov 2023 22:00:00 GMT", now), 0);
  EXPECT_LT(DocumentRemoteSettingsClient::ParseRetryAfter("soon", now), 0);
  EXPECT_LT(DocumentRemoteSettingsClient::ParseRetryAfter("", now), 0);
  EXPECT_LT(DocumentRemoteSettingsClient::ParseRetryAfter("-5", now), 0);
}

TEST(RemoteDocument, A429WithoutAReadableRetryAfterWaitsTheDefault) {
  HttpResponse r;
  r.outcome = HttpResponse::Outcome::Answered;
  r.status = 429;
  r.retryAfter = "later";
  // The response is made by hand and turned into an outcome directly, without a server or a
  // client. "later" is neither a number nor a date, so the default wait applies.
  auto o = DocumentRemoteSettingsClient::FromHttp(r, "http://x", 1, {});
  EXPECT_EQ(o.reason, FetchFailureReason::Throttled);
  EXPECT_EQ(o.retryAfterSeconds, DocumentRemoteSettingsClient::kDefaultThrottleSeconds);
}

TEST(RemoteSettingsFile, NamesTheSource) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gd-rsfile-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "remote-settings.json").string();
  struct Case {
    const char* text;  // nullptr: no file
    SettingsFileResult result;
    std::string location;  // when loaded
    double timeout;
    const char* problem;  // when malformed
  };
  // A relative source is taken from the folder of the settings file and not from the working
  // directory; URLs and absolute paths stay as written. Without "timeoutSeconds" the timeout is
  // 10, and a timeout of 0 is refused.
  const Case cases[] = {
      {nullptr, SettingsFileResult::Absent, "", 0, ""},
      {R"({"source": "https://example.org/g.json"})", SettingsFileResult::Loaded, "https://example.org/g.json", 10, ""},
      {R"({"source": "values.json", "timeoutSeconds": 2.5})", SettingsFileResult::Loaded,
       (dir / "values.json").string(), 2.5, ""},
      {R"({"source": "/abs/values.json"})", SettingsFileResult::Loaded, "/abs/values.json", 10, ""},
      {R"({"source": 5})", SettingsFileResult::Malformed, "", 0, "\"source\": expected a URL or a file path"},
      {R"({"url": "x"})", SettingsFileResult::Malformed, "", 0, "\"source\""},
      {R"({"source": "x", "timeoutSeconds": 0})", SettingsFileResult::Malformed, "", 0, "\"timeoutSeconds\""},
      {"not json", SettingsFileResult::Malformed, "", 0, "expected a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    // The path is the same for all cases, so the file of the previous one must go, or a case
    // without a file would read it.
    std::filesystem::remove(path);
    if (c.text) std::ofstream(path) << c.text;
    RemoteSettingsSource source;
    std::string error;
    EXPECT_EQ(ReadRemoteSettingsFile(path, source, error), c.result) << error;
    if (c.result == SettingsFileResult::Loaded) {
      EXPECT_EQ(source.location, c.location);
      EXPECT_EQ(source.timeoutSeconds, c.timeout);
    }
    if (c.result == SettingsFileResult::Malformed) {
      // rfind with position 0 can match only at the very start, so this checks that the error
      // begins with the path.
      EXPECT_EQ(error.rfind(path, 0), 0u) << "names the file: " << error;
      EXPECT_NE(error.find(c.problem), std::string::npos) << error;
      // This holds even where only the timeout is bad: a source from a refused file is not handed
      // on.
      EXPECT_TRUE(source.location.empty());
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Services, HostChoosesTheClients) {
  // The choices are static and shared by every test in the process, so the test resets them before
  // it starts and again at its end.
  Services::Reset();
  auto plain = Services::CreateRemoteSettingsClient();
  // The checked cast comes first, and the assertion ends the test if it fails; the static casts
  // below rely on the client being of this type.
  ASSERT_NE(dynamic_cast<DocumentRemoteSettingsClient*>(plain.get()), nullptr);
  EXPECT_TRUE(static_cast<DocumentRemoteSettingsClient*>(plain.get())->source().location.empty());
  EXPECT_FALSE(Services::CreateMessagingClient()->HasService());

  Services::SetRemoteSettingsSource({"/tmp/s.json", 3});
  auto configured = Services::CreateRemoteSettingsClient();
  EXPECT_EQ(static_cast<DocumentRemoteSettingsClient*>(configured.get())->source().location, "/tmp/s.json");

  // From here on the factory decides which messaging client is made, in place of the desktop one
  // that has no service.
  Services::SetMessagingFactory([] { return std::make_unique<FakeMessagingClient>(); });
  EXPECT_TRUE(Services::CreateMessagingClient()->HasService());
  Services::Reset();
  EXPECT_TRUE(Services::remoteSettingsSource().location.empty());
}

}  // namespace
}  // namespace gd
