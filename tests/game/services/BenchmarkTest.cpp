// The frame-rate benchmark: the quality index chosen from fed frame times, what it applies, stores and reports,
// and its place in the start-up of the real game.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "TelemetryFixture.h"
#include "game/services/BenchmarkManager.h"
#include "game/state/PlayerData.h"
#include "platform/scene/GameObject.h"
#include "support/TestWorld.h"

namespace game::test {
namespace {

// Lower bounds are inclusive, and the pairs step over each one: 21.9 fps still gives index 0 while
// 22 gives 1, and 57.9 gives 3 while 58 gives 4. Above the last bound the index stays at 4,
// however high the rate, as 300 fps shows.
TEST(BenchmarkChoiceTest, TheRichestQualityWhoseThresholdTheAverageReaches) {
  struct Case {
    float fps;
    int index;
  };
  for (Case c : {Case{0, 0},
                 {13.9f, 0},
                 {14, 0},
                 {21.9f, 0},
                 {22, 1},
                 {28.99f, 1},
                 {29, 2},
                 {41.9f, 2},
                 {42, 3},
                 {57.9f, 3},
                 {58, 4},
                 {300, 4}})
    EXPECT_EQ(BenchmarkManager::ChooseQualityIndex(c.fps), c.index) << c.fps << " fps";
  // The second argument is the index to fall back on. At 10 fps no threshold is reached, so 3
  // comes back unchanged instead of 0.
  EXPECT_EQ(BenchmarkManager::ChooseQualityIndex(10, 3), 3) << "below every threshold keeps the index it had";
}

class BenchmarkTest : public TelemetryTest {
 protected:
  BenchmarkTest() {
    // The fixture keeps a plain pointer and does not delete the component, which was created on an
    // object of the engine's scene.
    benchmark = engine->scene().CreateObject("BenchmarkManager")->AddComponent<BenchmarkManager>();
    benchmark->benchmarkDuration = 5;
  }
  // Measures at a steady frame time for the benchmark's length and a little more.
  void MeasureAt(float frameSeconds) {
    benchmark->Measure();
    // The extra half second leaves room for the completion, which is deferred on game time and so
    // cannot land before the full duration has passed.
    engine->RunFor(benchmark->benchmarkDuration + 0.5, frameSeconds);
  }
  BenchmarkManager* benchmark = nullptr;
};

TEST_F(BenchmarkTest, ASteadySixtyFramesASecondChoosesTheRichestQualityAndStoresIt) {
  MeasureAt(1.0f / 60.0f);

  const BenchmarkData& data = benchmark->benchmarkData();
  EXPECT_FALSE(benchmark->benchmarking());
  // The average starts at 0, so the first measured frame reports 1 / (0.03 / 60) = 2000 fps.
  EXPECT_NEAR(data.maxFPS, 2000, 1);
  // The smoothed frame time climbs from 0 towards 1/60 s, so the rate falls from 2000 fps towards
  // 60. After five seconds, about 300 frames, the remainder is far below the tolerance of 0.5.
  EXPECT_NEAR(data.averageFPS, 60, 0.5);
  EXPECT_NEAR(data.minFPS, 60, 0.5);
  EXPECT_GE(data.minFPS, 59.99f) << "the smoothed rate only falls towards the real one";
  // This is the configured length, 5 s times 1000, and not the 5.5 s the engine was run for.
  EXPECT_EQ(data.durationInMS, 5000);
  EXPECT_EQ(benchmark->finalRenderPipelineSettingsIndex(), 4);

  PlayerData& player = PlayerData::Instance();
  EXPECT_TRUE(player.isPerformanceMeasured);
  EXPECT_EQ(player.renderPipelineIndex, 4);
  // Reading the store as well as the singleton shows that the flag was written out and not only
  // set in memory.
  EXPECT_NE(store.GetString(PlayerData::PLAYER_PREFS_KEY).find("\"isPerformanceMeasured\":true"), std::string::npos)
      << "saved";
  EXPECT_EQ(gd::RenderQuality::Instance().currentIndex(), 4);
}

TEST_F(BenchmarkTest, FedFrameTimesPickTheirBand) {
  struct Case {
    float fps;
    int index;
  };
  // 20 s of measuring leaves the average within a fraction of a frame a second of the real rate.
  benchmark->benchmarkDuration = 20;
  for (Case c : {Case{10, 0}, {25, 1}, {35, 2}, {50, 3}, {75, 4}}) {
    // Each pass measures again on the same component, so a richer or poorer result has to replace
    // the stored index of the pass before.
    MeasureAt(1.0f / c.fps);
    EXPECT_NEAR(benchmark->benchmarkData().averageFPS, c.fps, 0.2f) << c.fps;
    EXPECT_EQ(benchmark->finalRenderPipelineSettingsIndex(), c.index) << c.fps << " fps";
    EXPECT_EQ(PlayerData::Instance().renderPipelineIndex, c.index);
  }
}

TEST_F(BenchmarkTest, TheResultIsLoggedAndReportedOnce) {
  MeasureAt(1.0f / 30.0f);
  const BenchmarkData& d = benchmark->benchmarkData();
  std::vector<std::string> lines = Lines(gd::LogLevel::Message);
  // Gives the index of the first line that begins with the text, or -1 when there is none. Calling
  // rfind with position 0 can match only at the start of the line.
  auto at = [&](std::string_view text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  int started = at("Benchmark Started");
  // A steady 30 fps lies between the bounds 29 and 42, which is index 2, the level this line calls
  // Medium.
  int configured = at("Render Pipeline Asset Configured as: Medium");
  int completed = at("Benchmark Completed with Result\n");
  int sent = at("Benchmark Data Send: ");
  ASSERT_GE(started, 0);
  // The strict chain checks presence as well as order: a missing later line has index -1 and fails
  // against the one before it.
  EXPECT_LT(started, configured);
  EXPECT_LT(configured, completed);
  EXPECT_LT(completed, sent);
  EXPECT_EQ(lines[static_cast<std::size_t>(completed)],
            "Benchmark Completed with Result\nAverage FPS: " + FormatFloat(d.averageFPS) + "\nMax FPS: " +
                FormatFloat(d.maxFPS) + "\nMin FPS: " + FormatFloat(d.minFPS) + "\n Duration(ms): 5000\n");
  // The event's value has to be the same JSON the data object gives, so the log and the report
  // describe one result.
  ASSERT_EQ(events.Named("benchmark_completed").size(), 1u);
  EXPECT_EQ(std::get<std::string>(events.Named("benchmark_completed")[0].value), d.ToJson());
}

TEST_F(BenchmarkTest, FramesOutsideTheMeasurementAndAtTimeScaleZeroAreHandled) {
  engine->RunFor(1.0);
  EXPECT_EQ(benchmark->measuredAverageFPS(), 0) << "nothing is measured before Measure";

  // A paused game still measures the real frame time.
  engine->time().timeScale = 0;
  MeasureAt(1.0f / 60.0f);
  EXPECT_TRUE(benchmark->benchmarking()) << "the deferred completion waits on game time, which is paused";
  engine->time().timeScale = 1;
  // No game time passed during the pause, so the whole five-second delay can still be outstanding;
  // a shorter run could end before the completion.
  engine->RunFor(5.5);
  EXPECT_FALSE(benchmark->benchmarking());
  EXPECT_NEAR(benchmark->benchmarkData().averageFPS, 60, 0.5);
}

TEST_F(BenchmarkTest, TooFewQualityLevelsIsAnErrorAndTheQualityStays) {
  // Sixty fps asks for index 4, but two entries offer only 0 and 1. Starting from level 2 makes an
  // unwanted change visible, whether to 0, 1 or 4.
  GameConfig::Instance().pipelineAssets = {0, 1};
  gd::RenderQuality::Instance().SetQualityLevel(2);
  MeasureAt(1.0f / 60.0f);
  ASSERT_EQ(Lines(gd::LogLevel::Error).size(), 1u);
  EXPECT_NE(Lines(gd::LogLevel::Error)[0].find("pipelineAssets"), std::string::npos);
  EXPECT_EQ(gd::RenderQuality::Instance().currentIndex(), 2);
  EXPECT_TRUE(PlayerData::Instance().isPerformanceMeasured) << "the measurement is kept all the same";
}

// [SECTION] in the real game

TEST(BenchmarkStartupTest, TheFirstStartMeasuresBehindTheLoadingScreen) {
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  // One step is enough for start-up to have called Measure exactly once.
  world.Step();
  BenchmarkManager* benchmark = world.Get<BenchmarkManager>();
  ASSERT_NE(benchmark, nullptr);
  EXPECT_EQ(benchmark->measureCalls, 1);
  EXPECT_TRUE(benchmark->benchmarking());
  // The length is read from the loaded component, so the test follows whatever duration the
  // content sets.
  world.RunFor(benchmark->benchmarkDuration + 0.5);
  EXPECT_FALSE(benchmark->benchmarking());
  EXPECT_TRUE(PlayerData::Instance().isPerformanceMeasured);
  EXPECT_EQ(PlayerData::Instance().renderPipelineIndex, 4) << "a headless run steps 60 frames a second";
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

TEST(BenchmarkStartupTest, ALaterStartAppliesTheStoredQualityAndNeverMeasuresAgain) {
  TestWorldOptions options;
  // The record is handed over before the world is built, because start-up decides from it whether
  // to measure.
  options.playerData = R"({"isPerformanceMeasured":true,"renderPipelineIndex":1})";
  TestWorld world(options);
  ASSERT_TRUE(world.loaded);
  world.Step();
  EXPECT_EQ(gd::RenderQuality::Instance().current().name, "Low");
  EXPECT_EQ(world.Get<BenchmarkManager>()->measureCalls, 0);
  // The long run gives a delayed measurement time to show itself; the count after the first step
  // alone would miss it.
  world.RunFor(8);
  EXPECT_EQ(world.Get<BenchmarkManager>()->measureCalls, 0);
  EXPECT_FALSE(TestWorld::Logged("Benchmark Started"));
}

}  // namespace
}  // namespace game::test
