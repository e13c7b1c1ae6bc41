// A player walks into the free ring with the on-screen joystick, by touch, stops as soon as the ring takes them and
// lets go: the car is chosen after the trigger duration, at every frame rate, and the ring never reports an exit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/RaceDriver.h"
#include "game/racing/CarSelector.h"
#include "game/runner/CharacterMovementController.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/input/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "support/TestWorld.h"

namespace game::e2e {
namespace {

struct Profile {
  const char* name;
  gd::FrameTimes frames;
};

struct Stand {
  double entered = -1, chosen = -1;
  float duration = 0;  // the configured trigger duration
  int exits = 0;
  float distanceFromCentre = 0;
};

// Walks from the platform's front toward ring `index` with the joystick, pushed straight ahead at `deflection`,
// and lets go in the first frame the ring counts; then stands still for up to 12 s.
Stand WalkIn(const gd::FrameTimes& frames, int index, float deflection) {
  test::TestWorld world({.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})",
                         .frames = frames});
  RaceDriver race(world);
  race.StartAndEndTrack();
  Stand stand;
  stand.duration = GameConfig::Instance().carSelectorTriggerDuration;
  gd::Transform* ringTransform = race.Ring(index);
  auto* ring = ringTransform->gameObject()->GetComponent<CarSelector>();
  const gd::Vector3 centre = ringTransform->gameObject()->GetComponent<gd::BoxCollider>()->bounds().center();
  // In line with the ring, in front of it.
  world.Character()->transform()->SetPosition({centre.x, 0.5f, centre.z - 4});
  world.Step();

  auto* joystick = world.Character()->CharacterMovementController->onScreenJoystick();
  const float range = joystick->handleRange * world.engine().input().CanvasScaleFor(*joystick->gameObject());
  const gd::Vector2 origin{540, 600};
  world.Press(origin);
  world.Step();
  world.Move({origin.x, origin.y + range * deflection});
  for (int i = 0; i < 2000 && !ring->IsCounting(); ++i) world.Step();
  EXPECT_TRUE(ring->IsCounting()) << "never entered the ring";
  stand.entered = world.engine().time().time;
  world.Release({origin.x, origin.y + range * deflection});
  const std::size_t linesBefore = gd::Log::Lines().size();
  const double end = stand.entered + 12;
  while (world.engine().time().time < end && !LevelData::Instance().IsCarSelected) world.Step();
  if (LevelData::Instance().IsCarSelected) stand.chosen = world.engine().time().time;
  const auto& lines = gd::Log::Lines();
  for (std::size_t i = linesBefore; i < lines.size(); ++i)
    if (lines[i].text.find("Exited in") != std::string::npos) ++stand.exits;
  const gd::Vector3 at = world.Character()->transform()->position();
  stand.distanceFromCentre = std::hypot(at.x - centre.x, at.z - centre.z);
  return stand;
}

TEST(RingStand, StandingStillJustInsideTheFreeRingChoosesItsCarAtEveryFrameRate) {
  for (const Profile& p : {Profile{"60 fps", gd::FrameTimes::PerSecond(60)},
                           Profile{"30 fps", gd::FrameTimes::PerSecond(30)},
                           Profile{"144 fps", gd::FrameTimes::PerSecond(144)},
                           Profile{"jitter 8-50 ms", gd::FrameTimes::Jitter(0.008f, 0.05f, 5)}}) {
    for (float deflection : {1.0f, 0.3f}) {
      SCOPED_TRACE(std::string(p.name) + ", deflection " + std::to_string(deflection));
      Stand s = WalkIn(p.frames, 0, deflection);
      EXPECT_EQ(s.exits, 0) << "stood " << s.distanceFromCentre << " from the centre";
      EXPECT_GT(s.chosen, 0);
      // The countdown runs once, from the entry: the trigger duration and at most a frame more.
      if (s.chosen > 0) {
        EXPECT_NEAR(s.chosen - s.entered, s.duration, 0.05);
      }
    }
  }
}

// Whatever decorates the platform (the pads' pulse, the rings rising) must not move a trigger volume: a player who
// stands still at a trigger's edge would be let out and in again with every beat.
TEST(RingStand, NoTriggerOnTheResultPlatformMovesWhileThePlayerChooses) {
  test::TestWorld world({.playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})"});
  RaceDriver race(world);
  race.StartAndEndTrack();
  struct Seen {
    const gd::BoxCollider* box;
    gd::Bounds at;
  };
  std::vector<Seen> triggers;
  std::vector<gd::BoxCollider*> boxes;
  race.Platform()->gameObject()->GetComponentsInChildren<gd::BoxCollider>(boxes);
  for (gd::BoxCollider* box : boxes)
    if (box->isTrigger() && box->enabled()) triggers.push_back({box, box->bounds()});
  ASSERT_GE(triggers.size(), 4u) << "three rings and the race start";
  // A ring graphic rises when entered: stand in one meanwhile.
  world.Character()->transform()->SetPosition(race.Ring(1)->position());
  for (int i = 0; i < 150; ++i) {
    world.Step();
    for (const Seen& t : triggers) {
      const gd::Bounds now = t.box->bounds();
      ASSERT_TRUE(now.min == t.at.min && now.max == t.at.max)
          << t.box->gameObject()->name() << " moved at " << world.engine().time().time << " s";
    }
  }
}

}  // namespace
}  // namespace game::e2e
