/*
 * Tests a controller that draws a LineRenderer's points gradually: the first frame collapses the
 * line onto its first point, then the remaining points are pulled along one segment after another
 * until the authored shape is back. Make builds the line with its points, the tests tick the
 * engine, and the drawn points are compared with the authored ones. Other cases cover repeated
 * points, a zero duration, lines too short to grow, a missing LineRenderer and reading the
 * duration from JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/GameCoreFixture.h"
#include "game/runner/GraphicLineController.h"
#include "game/runner/RunnerComponents.h"
#include "platform/core/Log.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace game {
namespace {

using Points = std::vector<gd::Vector3>;

// No two neighbours are equal, so each segment has a length to project onto. The lengths differ
// (1, 2, about 6.4 and 4), which shows that the time per segment does not depend on them.
const Points kFivePoints = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-3, 2, 5}, {-3, 2, 9}};

class GraphicLineTest : public testing::GameCoreTest {
 protected:
  // The duration is set after AddComponent but before a tick, so it is in place by the
  // controller's first frame. A second call adds another object and points `line` at that one.
  GraphicLineController* Make(const Points& points, float duration) {
    gd::GameObject* object = engine.scene().CreateObject("Line");
    line = object->AddComponent<gd::LineRenderer>();
    line->SetPositions(points);
    auto* controller = object->AddComponent<GraphicLineController>();
    controller->duration = duration;
    return controller;
  }
  double now() { return engine.time().time; }

  gd::LineRenderer* line = nullptr;
};

// The points that have been reached, or -1 when the drawn line is not the authored one grown up to some point
// followed by copies of one point on the next segment.
int ReachedPoint(const Points& drawn, const Points& authored) {
  if (drawn.size() != authored.size()) return -1;
  std::size_t k = 0;
  while (k + 1 < drawn.size() && drawn[k + 1] == authored[k + 1]) ++k;
  if (k + 1 == drawn.size()) return static_cast<int>(k);
  gd::Vector3 moving = drawn[k + 1];
  for (std::size_t j = k + 1; j < drawn.size(); ++j)
    if (drawn[j] != moving) return -1;
  // The moving point lies on the segment k -> k + 1.
  gd::Vector3 a = authored[k], b = authored[k + 1];
  gd::Vector3 ab = b - a;
  // How far along the segment the moving point lies, from 0 to 1. On (1,2,0) to (-3,2,5) the point
  // (-1,2,2.5) gives 20.5 / 41 = 0.5. The distance check below then rejects a point that lies
  // beside the segment.
  float t = gd::Vector3::Dot(moving - a, ab) / ab.SqrMagnitude();
  if (t < -1e-5f || t > 1 + 1e-5f || (a + ab * t - moving).Magnitude() > 1e-4f) return -1;
  return static_cast<int>(k);
}

TEST_F(GraphicLineTest, CollapsesOnItsFirstFrameThenGrowsPointByPointUntilWhole) {
  Make(kFivePoints, 2);
  EXPECT_EQ(line->points(), kFivePoints);  // untouched until its first frame
  engine.Tick(0.01f);
  EXPECT_EQ(line->points(), Points(5, kFivePoints[0]));

  int reached = 0;
  std::vector<double> reachedAt(5, -1);
  reachedAt[0] = now();
  while (now() < 2.5) {
    engine.Tick(0.01f);
    int k = ReachedPoint(line->points(), kFivePoints);
    ASSERT_GE(k, reached) << "at " << now()
                          << " s the line is not grown in order: " << ::testing::PrintToString(line->points());
    // One frame may pass more than one point, so each newly reached point gets this frame's time.
    for (int i = reached + 1; i <= k; ++i) reachedAt[i] = now();
    reached = k;
  }
  EXPECT_EQ(line->points(), kFivePoints);  // whole, exactly
  // duration / point count = 0.4 s a segment, give or take the frame on which each segment starts.
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(reachedAt[i] - reachedAt[i - 1], 0.4, 0.025) << "segment " << i;
  EXPECT_NEAR(reachedAt[4] - reachedAt[0], 1.6, 0.05);
}

// The duration is divided by the three points, not by the two segments, so this line would be
// whole after about 2 s, not 3.
TEST_F(GraphicLineTest, MidwayThroughASegmentTheTailSitsOnTheBlend) {
  Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 3);                // 1 s a segment
  for (int frame = 0; frame < 26; ++frame) engine.Tick(0.02f);  // starts on the first, then 0.5 s
  // Half-way along the first segment; every later point rides with it.
  EXPECT_NEAR(line->GetPosition(1).x, 5, 1e-3f);
  EXPECT_EQ(line->GetPosition(2), line->GetPosition(1));
  EXPECT_EQ(line->GetPosition(0), (gd::Vector3{0, 0, 0}));
}

TEST_F(GraphicLineTest, RepeatedPointsAndAZeroDurationStillEndWhole) {
  // The equal pairs give segments of zero length. With 0.7 s each segment gets 0.7 / 4 = 0.175 s,
  // so the three end after about 0.525 s, within the second that is run.
  const Points points = {{0, 0, 0}, {0, 0, 0}, {100.25f, -37.5f, 812.125f}, {100.25f, -37.5f, 812.125f}};
  for (float duration : {0.0f, 0.7f}) {
    Make(points, duration);
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(line->points(), points) << "duration " << duration;
  }
}

TEST_F(GraphicLineTest, LinesOfFewerThanTwoPointsAreLeftAlone) {
  for (const Points& points : {Points{}, Points{{4, 5, 6}}}) {
    Make(points, 1);
    engine.RunFor(0.2, 0.02f);
    EXPECT_EQ(line->points(), points);
  }
  // Too few points is not an error, unlike the missing LineRenderer in the next test.
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Error), 0u);
}

TEST_F(GraphicLineTest, WithoutAPolylineItSaysWhichObjectLacksOne) {
  engine.scene().CreateObject("Ribbon")->AddComponent<GraphicLineController>();
  engine.Tick(0.02f);
  EXPECT_TRUE(gd::Log::Contains("GraphicLineController on 'Ribbon': no LineRenderer"));
}

TEST_F(GraphicLineTest, ContentReadsTheDurationAndRefusesOneNotAboveZero) {
  gd::ComponentRegistry registry;
  RegisterRunnerComponents(registry);
  gd::GameObject* object = engine.scene().CreateSuspended("Line");
  gd::ContentErrors errors;
  nlohmann::json good = {{"duration", 2.5}};
  gd::FieldReader reader(good, "Resources/Deco/Line.prefab.json", "$.components[0]", errors);
  auto* controller = static_cast<GraphicLineController*>(registry.Add(*object, "GraphicLineController", reader));
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->duration, 2.5f);
  EXPECT_TRUE(errors.empty());

  // The bad values are read into the same controller, so a duration still at 2.5 shows that a
  // refused value leaves the earlier one standing.
  for (double bad : {0.0, -1.0}) {
    errors.messages.clear();
    nlohmann::json fields = {{"duration", bad}};
    gd::FieldReader badReader(fields, "Resources/Deco/Line.prefab.json", "$.components[0]", errors);
    registry.ReadFields(*controller, "GraphicLineController", badReader);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("Line.prefab.json: $.components[0].duration"), std::string::npos)
        << errors.messages[0];
    EXPECT_FLOAT_EQ(controller->duration, 2.5f);
  }
}

}  // namespace
}  // namespace game
