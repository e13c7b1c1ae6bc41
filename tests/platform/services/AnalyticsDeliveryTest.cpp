// The analytics delivery: the queue on disk (ids, restarts, its bound) and the sender against a loopback collector
// that fails, stalls, throttles and hangs up mid-batch, through the real libcurl transport.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "LoopbackCollector.h"
#include "ServicesTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/AnalyticsSender.h"
#include "platform/services/http/CurlHttpTransport.h"
#include "platform/storage/JsonFile.h"

namespace gd {
namespace {

using test::LoopbackCollector;
using Act = LoopbackCollector::Act;

// Each test works in a folder of its own, named after the process id and the test, so tests run
// side by side never share a journal. The log belongs to the whole process, so it is cleared
// before each test; several tests count warnings exactly.
class Delivery : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetPrintLevel(LogLevel::Silent);
    Log::Clear();
    folder = std::filesystem::temp_directory_path() /
             ("gd-delivery-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would bring its old events into
    // the queue, so it goes first.
    std::filesystem::remove_all(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    Log::SetPrintLevel(LogLevel::Message);
  }

  // Every queue a test opens reads the same folder, so a second call within a test plays the part
  // of a restart.
  std::unique_ptr<AnalyticsQueue> OpenQueue(std::size_t max = AnalyticsQueue::kMaxEvents) {
    return std::make_unique<AnalyticsQueue>(MakeFileQueueStore(folder), max);
  }
  static void Produce(AnalyticsQueue& q, int from, int count) {
    // The value in each line is its number in the run, which lets a test tell which events
    // survived. Produce(q, 5, 1) writes the single event with value 5.
    for (int i = from; i < from + count; ++i)
      q.WriteLine(R"({"client":"events","name":"start_level","parameter":"n","value":)" + std::to_string(i) + "}");
  }
  static std::string Id(const std::string& line) { return nlohmann::json::parse(line)["id"].get<std::string>(); }
  static AnalyticsDelivery To(const std::string& url, double timeout = 5) { return AnalyticsDelivery{url, timeout}; }

  std::filesystem::path folder;
  Engine engine;
  std::shared_ptr<HttpTransport> http = std::make_shared<CurlHttpTransport>();
};

// [SECTION] the queue

TEST_F(Delivery, LinesKeepTheirObjectAndGetAnIdAndTheSession) {
  auto q = OpenQueue();
  q->WriteLine(R"({"client":"progression","name":"level_start","level":1,"attempt":0})");
  q->WriteLine("{}");
  q->WriteLine("not json");  // refused, with a warning
  std::vector<QueuedEvent> front = q->Front(10, 1 << 20);
  ASSERT_EQ(front.size(), 2u);
  // The id is the stream name, a dash and a counter that starts at 1. Id and session are added
  // behind the line's own fields, whose text and order stay as written; an empty object gets them
  // without a leading comma.
  EXPECT_EQ(front[0].line, R"({"client":"progression","name":"level_start","level":1,"attempt":0,"id":")" +
                               q->stream() + R"(-1","session":")" + q->session() + R"("})");
  EXPECT_EQ(front[1].line, R"({"id":")" + q->stream() + R"(-2","session":")" + q->session() + R"("})");
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

// Five events get the ids -1 to -5. Three are acknowledged, so -4 and -5 must come back after the
// restart, and the next event must be -6.
TEST_F(Delivery, ARestartFindsWhatWasNotDeliveredAndNeverReusesAnId) {
  std::string stream, firstSession;
  std::set<std::string> ids;
  {
    auto q = OpenQueue();
    stream = q->stream();
    firstSession = q->session();
    Produce(*q, 0, 5);
    auto front = q->Front(3, 1 << 20);
    // Acknowledging one sequence number removes that event and those before it: the third one's
    // number takes three of the five away.
    q->Ack(front.back().seq);  // three delivered
    for (auto& e : q->Front(10, 1 << 20)) ids.insert(Id(e.line));
  }  // the process ends here (no flush, no save beyond what each call did: as a kill -9 leaves it)
  auto q = OpenQueue();
  EXPECT_EQ(q->stream(), stream);
  // The stream is the prefix of the ids and has to outlive the process, while the session is new
  // with each opening of the queue.
  EXPECT_NE(q->session(), firstSession);
  ASSERT_EQ(q->size(), 2u);
  std::set<std::string> reloaded;
  for (auto& e : q->Front(10, 1 << 20)) reloaded.insert(Id(e.line));
  EXPECT_EQ(reloaded, ids);  // the same lines, the same ids
  Produce(*q, 5, 1);
  // The counter goes on from the highest number given, not from the two lines still queued;
  // counting those would hand out -3, an id that was already delivered.
  EXPECT_EQ(Id(q->Front(10, 1 << 20).back().line), stream + "-6");
}

TEST_F(Delivery, ATornLastLineIsCutOffAndTheNextLineStartsClean) {
  {
    auto q = OpenQueue();
    Produce(*q, 0, 2);
  }
  {
    // Writes straight into the journal once the first queue is closed: a sequence number, a space
    // and half an object, with no newline at the end.
    std::ofstream journal(folder / "analytics-queue.jsonl", std::ios::app);
    journal << "3 {\"client\":\"events\",\"na";  // a power cut mid-write
  }
  auto q = OpenQueue();
  EXPECT_EQ(q->size(), 2u);
  Produce(*q, 2, 1);
  // Opening the folder again shows what really reached the disk. Had the new event been glued to
  // the torn text, neither would read as a line and the size would be 2.
  auto reopened = OpenQueue();
  EXPECT_EQ(reopened->size(), 3u);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(Delivery, AFullQueueDropsTheOldestCountsThemAndReportsThemOnceDeliveryWorks) {
  // With room for four, the events 0 to 6 leave 3, 4, 5 and 6 in the queue and a drop count of 3.
  auto q = OpenQueue(4);
  Produce(*q, 0, 7);
  EXPECT_EQ(q->size(), 4u);
  EXPECT_EQ(q->dropped(), 3u);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);  // one warning for the run of drops
  auto front = q->Front(10, 1 << 20);
  EXPECT_NE(front[0].line.find("\"value\":3"), std::string::npos);  // 0, 1 and 2 went
  {
    auto reopened = OpenQueue(4);  // the drops stay dropped after a restart
    EXPECT_EQ(reopened->size(), 4u);
    EXPECT_EQ(reopened->dropped(), 3u);
  }
  // This acknowledgement empties the queue and is the first sign that delivery works, so the
  // report of the drops is queued now as an event of its own. Queued earlier, it would have taken
  // room in a full queue.
  q->Ack(front.back().seq);
  front = q->Front(10, 1 << 20);
  ASSERT_EQ(front.size(), 1u);
  nlohmann::json report = nlohmann::json::parse(front[0].line);
  EXPECT_EQ(report["client"], "delivery");
  EXPECT_EQ(report["name"], "events_dropped");
  EXPECT_EQ(report["count"], 3);
}

// A collector that never answers: drops leave the journal as deliveries do, so it stays bounded on disk run after
// run; a planted line numbered near 2^64 is damage, skipped, and never wraps the numbering.
TEST_F(Delivery, TheJournalStaysBoundedAndAPlantedHugeNumberIsSkipped) {
  auto lines = [&] {
    std::ifstream in(folder / "analytics-queue.jsonl");
    std::size_t n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  };
  for (int run = 0; run < 3; ++run) {
    auto q = OpenQueue(100);
    Produce(*q, run * 2000, 2000);
    EXPECT_EQ(q->size(), 100u);
  }
  EXPECT_LE(lines(), 600u);
  {
    std::ofstream journal(folder / "analytics-queue.jsonl", std::ios::app);
    journal << "18446744073709551615 {\"id\":\"zz-max\"}\n";
  }
  auto q = OpenQueue(100);
  EXPECT_EQ(q->size(), 100u);
  EXPECT_TRUE(Log::Contains("1 unreadable lines"));
  Produce(*q, 0, 1);
  const std::string id = Id(q->Front(200, 1 << 20).back().line);
  EXPECT_EQ(id, q->stream() + "-6001");
}

// Neither the journal nor the state is written through a link planted in the data folder.
TEST_F(Delivery, TheJournalIsNeverWrittenThroughALink) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path outside = folder.string() + "-outside.txt";
  std::ofstream(outside) << "outside\n";
  std::filesystem::create_symlink(outside, folder / "analytics-queue.jsonl");
  {
    auto q = OpenQueue();
    Produce(*q, 0, 35);
    EXPECT_EQ(q->size(), 35u);  // in memory only, said once
  }
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside\n");
  EXPECT_TRUE(Log::Contains("queued events live in memory only"));
  std::filesystem::remove(outside);
}

// The queue's files are flushed to disk by threads of their own: a frame never waits for an fsync, through drops,
// deliveries and compactions of the journal.
TEST_F(Delivery, NoFsyncRunsOnTheMainThread) {
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> onMain{0}, elsewhere{0};
  FileSystemCalls calls;
  calls.fsync = [&](int fd) {
    ++(std::this_thread::get_id() == main ? onMain : elsewhere);
    return ::fsync(fd);
  };
  SetFileSystemCallsForTest(calls);
  {
    auto q = OpenQueue(200);
    Produce(*q, 0, 1000);  // 800 drops
    for (int i = 0; i < 10; ++i) {
      auto front = q->Front(50, 1 << 20);
      q->Ack(front.back().seq);
      Produce(*q, 1000 + 50 * i, 50);
    }
  }
  SetFileSystemCallsForTest({});
  EXPECT_EQ(onMain.load(), 0);
  EXPECT_GT(elsewhere.load(), 0);
}

// A player's events reach only the collector they were queued for: a queue bound to another one drops its waiting
// lines (counted) instead of sending them there.
TEST_F(Delivery, LinesQueuedForAnotherCollectorAreNeverSentToIt) {
  {
    auto q = OpenQueue();
    q->BindCollector("https://collector.example/in");
    Produce(*q, 0, 3);
  }
  {
    auto q = OpenQueue();
    q->BindCollector("https://user:new@collector.example:8443/other?password=new");  // the same host: kept
    EXPECT_EQ(q->size(), 3u);
  }
  auto q = OpenQueue();
  q->BindCollector("https://elsewhere.example/in");
  EXPECT_EQ(q->size(), 0u);
  EXPECT_EQ(q->dropped(), 3u);
  std::ifstream state(folder / "analytics-queue.state");
  const std::string text(std::istreambuf_iterator<char>(state), {});
  EXPECT_EQ(text.find("example"), std::string::npos) << "the state keeps a hash, not the URL: " << text;
}

// [SECTION] the sender

// A 2xx answer took the batch, even with a body larger than the sender reads: it is not sent again.
TEST_F(Delivery, AnAcceptedBatchWithABigAnswerIsNotSentAgain) {
  LoopbackCollector collector({{Act::OkBigBody}, {Act::Ok}});
  auto q = OpenQueue();
  Produce(*q, 0, 3);
  AnalyticsSender sender(*q, To(collector.Url()), http);
  sender.Flush();
  ASSERT_TRUE(test::RunUntil(engine, [&] { return q->empty(); }, 10));
  EXPECT_EQ(collector.requests(), 1);
  EXPECT_EQ(collector.taken().lines, 3u);
}

// A timeout beyond any sense is clamped, not converted past a long's range (which failed every request at once).
TEST_F(Delivery, AnEnormousTimeoutStillSends) {
  LoopbackCollector collector;
  auto q = OpenQueue();
  Produce(*q, 0, 2);
  AnalyticsSender sender(*q, To(collector.Url(), 1e300), http);
  EXPECT_TRUE(sender.FlushAtExit(5));
  EXPECT_EQ(collector.taken().lines, 2u);
}

TEST_F(Delivery, EveryFailureIsRetriedUntilEachEventIsStoredOnce) {
  // The collector uses one step for each request, in this order. None of the four failing steps
  // stores a line, so each event can only be stored by a request answered with 200.
  LoopbackCollector collector({{Act::Fail500},
                               {Act::KillMidBatch},
                               {Act::Stall},
                               {Act::Throttle429, "2"},
                               {Act::Ok}});
  auto q = OpenQueue();
  Produce(*q, 0, 40);
  AnalyticsSenderOptions options;
  options.batchEvents = 16;
  // The half-second timeout is what ends the stalled request; the collector itself never answers
  // it.
  AnalyticsSender sender(*q, To(collector.Url(), 0.5), http, options);
  sender.Flush();
  ASSERT_TRUE(test::RunUntil(engine, [&] { return q->empty(); }, 30));
  LoopbackCollector::Taken taken = collector.taken();
  EXPECT_EQ(taken.byId.size(), 40u);
  EXPECT_EQ(taken.duplicates, 0u);
  EXPECT_EQ(sender.delivered(), 40u);
  EXPECT_EQ(sender.failures(), 4u);
  // 40 events in batches of at most 16 go out as 16, 16 and 8.
  EXPECT_EQ(collector.requests(), 4 + 3);  // four failures, then three batches of at most 16
  // The query must still reach the collector in the request itself; it is left out of the log
  // only.
  EXPECT_NE(taken.lastRequestHead.find("POST /collect?token=secret HTTP/1.1"), std::string::npos);
  EXPECT_NE(taken.lastRequestHead.find("application/x-ndjson"), std::string::npos);
  // The warnings name the collector without its query (which may hold credentials).
  for (const LogLine& l : Log::Lines()) EXPECT_EQ(l.text.find("secret"), std::string::npos) << l.text;
}

TEST_F(Delivery, BackoffDoublesAndA429WaitsAsItsRetryAfterSays) {
  LoopbackCollector collector({{Act::Fail500}, {Act::Fail500}, {Act::Fail500}, {Act::Throttle429, "7"}, {Act::Ok}});
  auto q = OpenQueue();
  Produce(*q, 0, 1);
  AnalyticsSender sender(*q, To(collector.Url()), http);
  sender.Flush();
  std::vector<double> waits;
  int seen = 0;
  // The condition is checked again and again while the engine runs, so the wait is noted just when
  // the failure count has grown, once for each failure.
  ASSERT_TRUE(test::RunUntil(engine, [&] {
    if (static_cast<int>(sender.failures()) > seen) {
      seen = static_cast<int>(sender.failures());
      waits.push_back(sender.nextWaitSeconds());
    }
    return q->empty();
  }, 30));
  // Doubling gives 1, 2 and 4 and would go on to 8; the 7 shows that the server's Retry-After
  // replaces the sender's own wait.
  EXPECT_EQ(waits, (std::vector<double>{1, 2, 4, 7}));
}

TEST_F(Delivery, ABatchSentAgainAfterALostAnswerKeepsItsIds) {
  // The collector keeps the batch but its answer is lost (it stalls): the retry carries the same ids.
  LoopbackCollector collector({{Act::Stall}, {Act::Ok}});
  auto q = OpenQueue();
  Produce(*q, 0, 3);
  // The short timeout ends the stalled first request, so that the retry can start.
  AnalyticsSender sender(*q, To(collector.Url(), 0.3), http);
  sender.Flush();
  ASSERT_TRUE(test::RunUntil(engine, [&] { return q->empty(); }, 20));
  EXPECT_EQ(collector.taken().byId.size(), 3u);
}

TEST_F(Delivery, AtExitWhatTheCollectorDidNotTakeWaitsForTheNextRunWithTheSameIds) {
  std::set<std::string> produced;
  {
    // After its script the collector answers 200, so the three failures must outlast the tries
    // that fit into the two-second flush below. Otherwise events would be delivered here and the
    // size check would fail.
    LoopbackCollector down({{Act::Fail500}, {Act::Fail500}, {Act::Fail500}});
    auto q = OpenQueue();
    Produce(*q, 0, 5);
    for (auto& e : q->Front(10, 1 << 20)) produced.insert(Id(e.line));
    // The sender works on the queue it is given, so it is declared after it and destroyed before
    // it.
    AnalyticsSender sender(*q, To(down.Url()), http);
    EXPECT_FALSE(sender.FlushAtExit(2));
    EXPECT_EQ(q->size(), 5u);
  }
  LoopbackCollector up;
  auto q = OpenQueue();
  AnalyticsSender sender(*q, To(up.Url()), http);
  EXPECT_TRUE(sender.FlushAtExit(5));
  std::set<std::string> stored;
  for (auto& [id, line] : up.taken().byId) stored.insert(id);
  EXPECT_EQ(stored, produced);
}

TEST_F(Delivery, AnExitFlushTakesOverARequestThatIsOut) {
  LoopbackCollector collector;
  auto q = OpenQueue();
  Produce(*q, 0, 30);
  AnalyticsSenderOptions options;
  options.batchEvents = 10;
  AnalyticsSender sender(*q, To(collector.Url()), http, options);
  sender.Flush();  // the first batch is out; no frame runs to take its answer
  EXPECT_TRUE(sender.FlushAtExit(5));
  engine.Tick(1.0f / 60);  // the abandoned loop must not take the answer a second time
  EXPECT_EQ(collector.taken().byId.size(), 30u);
  // The collector files lines by id and would hide a batch counted twice; this count would show
  // it, as 40 instead of 30.
  EXPECT_EQ(sender.delivered(), 30u);
}

TEST_F(Delivery, OnlyHttpUrlsWithAHostAreTakenAndLogsLeaveCredentialsOut) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (const Case& c : {Case{"http://127.0.0.1:8123/?query=INSERT", true}, Case{"https://events.example.org/in", true},
                        Case{"https://user:pw@example.org/", true}, Case{"ftp://example.org/", false},
                        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                        Case{"http:///path", false}, Case{"http://exa mple.org/", false},
                        Case{"127.0.0.1:8123", false}}) {
    std::string error;
    EXPECT_EQ(CheckCollectorUrl(c.url, error), c.ok) << c.url << ": " << error;
  }
  EXPECT_EQ(gd::LoggableUrl("https://user:pw@example.org:8443/in?password=pw#x"), "https://example.org:8443/in");
  EXPECT_EQ(gd::LoggableUrl("http://127.0.0.1:8123/?query=INSERT&user=a&password=b"), "http://127.0.0.1:8123/");
  EXPECT_EQ(gd::LoggableUrl("http://bob:p@ss@host:1#frag"), "http://host:1");
  EXPECT_EQ(gd::LoggableUrl("/home/player/remote-settings.json"), "/home/player/remote-settings.json");
  // A URL curl cannot read is named without its user, password or query.
  std::atomic<bool> cancel{false};
  HttpResponse r = http->Get("http://bob:hunter2@exa mple.org/?password=hunter2", 1, 1024, cancel);
  EXPECT_EQ(r.error.find("hunter2"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("cannot read the URL http://exa mple.org/"), std::string::npos) << r.error;
}

TEST_F(Delivery, TheSettingsFileNamesTheCollector) {
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& text) {
    std::ofstream(folder / "analytics.json") << text;
    return (folder / "analytics.json").string();
  };
  AnalyticsDelivery d;
  std::string error;
  EXPECT_FALSE(ReadAnalyticsFile((folder / "none.json").string(), d, error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(ReadAnalyticsFile(write(R"({"url": "http://127.0.0.1:9/in", "timeoutSeconds": 3})"), d, error));
  EXPECT_EQ(d.url, "http://127.0.0.1:9/in");
  EXPECT_EQ(d.timeoutSeconds, 3);
  for (const char* bad : {R"({"url": "ftp://x/"})", R"({"url": 3})", R"([1])", R"({"url": "http://x/", "timeoutSeconds": 0})",
                          R"({"url": "http://x/", "timeoutSeconds": 1e300})"}) {
    error.clear();
    EXPECT_FALSE(ReadAnalyticsFile(write(bad), d, error)) << bad;
    EXPECT_NE(error.find("analytics.json"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace gd
