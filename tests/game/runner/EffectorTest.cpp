/*
 * Passes grains through trigger boxes and counts what comes out: an unmarked grain gains as many
 * copies as the multiplier says, and it and its copies are then marked so that later effectors
 * leave them alone. SetUp parses one grain template, which the tests use to make grains and the
 * effectors use for copies. Effectors need a Step after they are made, so that they have started
 * before Pass drops a grain into one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/runner/Effector.h"
#include "game/runner/Grain.h"
#include "game/runner/PickupFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/Scene.h"

namespace game {
namespace {

class EffectorTest : public test::PickupTest {
 protected:
  void SetUp() override {
    PickupTest::SetUp();
    gd::ContentErrors errors;
    // Gravity is off so that a copy's vertical speed comes from the effector's impulse alone.
    grainTemplate = gd::Prefab::Parse(nlohmann::json::parse(R"({"name": "Grain", "components": [
        {"type": "Grain"}, {"type": "BoxCollider", "size": [0.1, 0.1, 0.1]},
        {"type": "Rigidbody", "useGravity": false}]})"),
                                      "Grain.prefab.json", errors);
    ASSERT_TRUE(errors.empty()) << errors.messages.front();
  }

  // An effector of the given multiplier, scaled 4 across (half size 2), at z.
  Effector* MakeEffector(int multiplier, float z) {
    gd::GameObject* object = engine.scene().CreateObject("Effector");
    object->transform().SetPosition({1, 0, z});
    object->transform().SetLocalScale({4, 1, 1});
    auto* box = object->AddComponent<gd::BoxCollider>();
    box->SetTrigger(true);
    auto* effector = object->AddComponent<Effector>();
    effector->multiplier = multiplier;
    effector->grainTemplate = grainTemplate;
    return effector;
  }
  std::vector<Grain*> Grains() { return engine.scene().FindObjectsOfType<Grain>(); }
  // Moves the grain into the effector at z for one physics step.
  void Pass(Grain* grain, float z) {
    grain->transform()->SetPosition({1, 0, z});
    // Copies carry speed from their impulse; clearing it keeps them from drifting during the step.
    grain->GetComponent<gd::Rigidbody>()->velocity = {0, 0, 0};
    Step();
  }

  Grain* NewGrain() {
    return gd::Instantiate(*grainTemplate, {1, 0, 0}, gd::Quaternion::Identity())->GetComponent<Grain>();
  }

  std::shared_ptr<const gd::Prefab> grainTemplate;
};

TEST_F(EffectorTest, MultipliesAnUnclonedGrainOnceAndLetsCopiesPassLaterEffectors) {
  MakeEffector(3, 10);
  MakeEffector(3, 20);
  Step();  // the effectors start: half size 2
  Grain* grain = NewGrain();
  Step();

  Pass(grain, 10);
  std::vector<Grain*> grains = Grains();
  ASSERT_EQ(grains.size(), 4u) << "one grain and three copies";
  for (Grain* g : grains) {
    EXPECT_TRUE(g->isCloned);
    if (g == grain) continue;
    gd::Vector3 p = g->transform()->position();
    // The box is centred on x 1 and z 10 with half size 2, so copies land within -1 to 3 and 8 to
    // 12, at the effector's own height.
    EXPECT_TRUE(p.x >= -1 && p.x <= 3 && p.z >= 8 && p.z <= 12 && p.y == 0) << p.x << ", " << p.y << ", " << p.z;
    float up = g->GetComponent<gd::Rigidbody>()->velocity.y;
    EXPECT_TRUE(up >= -2 && up <= 2) << "an impulse of at most 2 on a body of mass 1";
  }

  for (Grain* g : grains) Pass(g, 20);
  EXPECT_EQ(Grains().size(), 4u) << "marked grains pass the second effector unchanged";
}

TEST_F(EffectorTest, AMultiplierOfZeroOrLessCopiesNothingButMarksTheGrain) {
  MakeEffector(0, 10);
  MakeEffector(-2, 20);
  MakeEffector(2, 30);
  Step();
  Grain* grain = NewGrain();
  Pass(grain, 10);
  EXPECT_EQ(Grains().size(), 1u);
  EXPECT_TRUE(grain->isCloned);
  Pass(grain, 30);
  EXPECT_EQ(Grains().size(), 1u) << "already marked by the first effector";

  Grain* fresh = NewGrain();
  Pass(fresh, 20);
  // The first grain and the fresh one; the multiplier of -2 added none.
  EXPECT_EQ(Grains().size(), 2u);
  EXPECT_TRUE(fresh->isCloned);
}

TEST_F(EffectorTest, CollidersWithoutAGrainAreIgnored) {
  MakeEffector(3, 10);
  // The runner goes through in place of a grain, and nothing may be spawned for it.
  Touch({1, 0, 10});
  EXPECT_TRUE(Grains().empty());
}

}  // namespace
}  // namespace game
