/*
 * Drives money, minus and key pick-ups made from their templates through the life the pool gives
 * them, and checks balances, keys, sounds, visibility and timing along the way. HandOut brings a
 * pick-up into play, Touch and Leave move the runner through it, and Step and RunFor let its
 * deferred return and its animation advance. Results are read from the LevelData and PlayerData
 * singletons, so a test that checks balances calls StartLevelWith before it touches anything. The
 * later tests hand a collected pick-up out again while its return is still pending, by a switch
 * off and on or in place, and expect both ways to leave the same state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/runner/CollectibleBase.h"
#include "game/runner/KeyCollectible.h"
#include "game/runner/NutritiveCollectible.h"
#include "game/runner/PickupFixture.h"
#include "game/runner/ReductiveCollectible.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/WorldText.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

class CollectiblesTest : public test::PickupTest {
 protected:
  // A pick-up from the shipped template, handed out as the pool does and given a value.
  CollectibleBase* HandOut(const std::string& templatePath, int value, gd::Vector3 at = {0, 0.6f, 10}) {
    // Gives nullptr when the object cannot be made or carries no CollectibleBase, so a caller can
    // stop with an assertion before it uses the result.
    gd::GameObject* object = Make(templatePath, at);
    auto* pickup = object ? object->GetComponent<CollectibleBase>() : nullptr;
    if (!pickup) return nullptr;
    pickup->Deactivate();  // idle in the pool
    pickup->Activate();
    pickup->SetValue(value);
    return pickup;
  }
  // The kinds keep their visible object in differently named fields, so the cast picks the field.
  // Whatever is neither money nor minus is taken for a key without a check: a further kind needs
  // its own branch ahead of the last line, and the pointer must not be null.
  static gd::GameObject* Visible(CollectibleBase* pickup) {
    if (auto* money = dynamic_cast<NutritiveCollectible*>(pickup)) return money->collectibleMesh;
    if (auto* minus = dynamic_cast<ReductiveCollectible*>(pickup)) return minus->collectibleMesh;
    return static_cast<KeyCollectible*>(pickup)->collectibleTransform;
  }
  // The collider's trigger flag stands for being ready to collect: it is set after a hand-out and
  // cleared by the first touch, before the pick-up goes back to the pool.
  static bool Armed(CollectibleBase* pickup) { return pickup->GetComponent<gd::BoxCollider>()->isTrigger(); }
};

struct CollectCase {
  const char* name;
  const char* templatePath;
  int value;
  int startMoney;
  // Expected after the touches. Money of 200 on a start of 100 gives a balance and stored money of
  // 300 but a level balance of 200, which leaves out the starting money. A minus of 40 gives 60
  // and a level balance of 0, not -40.
  int balance, levelBalance, money, keys;
  const char* sound;
};

class CollectEachKind : public CollectiblesTest, public ::testing::WithParamInterface<CollectCase> {};

// Collection has two stages: the touch pays, sounds, disarms and hides the mesh at once, while the
// object itself stays on and handed out until the deferred return.
TEST_P(CollectEachKind, ChangesTheBalancesOnceAndReturnsToThePool0_75sLater) {
  const CollectCase& c = GetParam();
  StartLevelWith(c.startMoney);
  CollectibleBase* pickup = HandOut(c.templatePath, c.value);
  ASSERT_NE(pickup, nullptr);
  EXPECT_TRUE(Armed(pickup));
  EXPECT_TRUE(Visible(pickup)->activeSelf());
  gd::Vector3 at = pickup->transform()->position();

  Touch(at);
  // Leaving in between makes the second touch a new entry and not one long overlap, so the checks
  // below would catch a double payment.
  Leave();
  Touch(at);  // through it again at once: it fires once
  EXPECT_EQ(LevelData::Instance().Balance(), c.balance);
  EXPECT_EQ(LevelData::Instance().LevelBalance(), c.levelBalance);
  EXPECT_EQ(PlayerData::Instance().money, c.money);
  EXPECT_EQ(PlayerData::Instance().keyCount, c.keys);
  // Compares the whole list of sounds, so a second sound from the second touch would fail as well
  // as a wrong one.
  EXPECT_EQ(Sounds(), Strings{c.sound});
  EXPECT_FALSE(Armed(pickup));
  EXPECT_FALSE(Visible(pickup)->activeSelf());
  EXPECT_TRUE(pickup->Active()) << "still handed out until the deferred return";

  RunFor(0.6);  // 0.66 s after the first touch
  EXPECT_TRUE(pickup->gameObject()->activeSelf());
  // Reaches about 0.76 s. Together with the check at 0.66 s this brackets the 0.75 s delay, so a
  // return that comes much sooner or later fails one of the two.
  RunFor(0.1);
  EXPECT_FALSE(pickup->Active());
  EXPECT_FALSE(pickup->gameObject()->activeSelf());
  // activeSelf reads only the mesh's own switch, which is on again although the pick-up's object
  // is off. The next hand-out therefore comes out visible.
  EXPECT_TRUE(Visible(pickup)->activeSelf()) << "shown again while idle";
}

// The numbers run value, starting money, balance, level balance, stored money, keys. A minus that
// the balance does not cover is still collected: it sounds, disarms and returns like the others,
// and only the money stays untouched.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CollectEachKind,
    ::testing::Values(CollectCase{"Money", "Collectibles/Money", 200, 100, 300, 200, 300, 0, "money-collect"},
                      CollectCase{"Minus", "Collectibles/Minus", 40, 100, 60, 0, 60, 0, "reductive-collect"},
                      // 200 taken from 150: nothing is taken
                      CollectCase{"MinusNotCovered", "Collectibles/Minus", 200, 150, 150, 0, 150, 0,
                                  "reductive-collect"},
                      // one key whatever the value
                      CollectCase{"Key", "Collectibles/Key", 999, 100, 100, 0, 100, 1, "key-collect"}),
    [](const ::testing::TestParamInfo<CollectCase>& info) { return std::string(info.param.name); });

TEST_F(CollectiblesTest, MoneyPlaysItsEffectAndUpdatesTheRunnersLabel) {
  StartLevelWith(0);
  auto* label = engine.scene().CreateObject("Label")->AddComponent<gd::WorldText>();
  // The runner writes the balance to the label it holds, so the label has to be in place before
  // the first touch.
  runner->balanceText = label;
  auto* money = static_cast<NutritiveCollectible*>(HandOut("Collectibles/Money", 25));
  Touch(money->transform()->position());
  EXPECT_EQ(label->text, "$25");
  EXPECT_TRUE(money->moneyCollectEffect->isPlaying());

  auto* minus = static_cast<ReductiveCollectible*>(HandOut("Collectibles/Minus", 10, {0, 0.6f, 20}));
  Touch(minus->transform()->position());
  // The label shows the running balance and not the last amount: 0 + 25 gives $25, then 25 - 10
  // gives $15.
  EXPECT_EQ(label->text, "$15");
  EXPECT_FALSE(minus->moneyCollectEffect->isPlaying()) << "a loss plays no effect";
}

TEST_F(CollectiblesTest, OnlyThePlayersCharacterCollects) {
  StartLevelWith(100);
  CollectibleBase* money = HandOut("Collectibles/Money", 50);
  gd::GameObject* stranger = engine.scene().CreateObject("Stranger");
  // The stranger has a collider on the very spot of the money but nothing of the player's
  // character, so being there is not enough to collect.
  stranger->AddComponent<gd::BoxCollider>();
  stranger->transform().SetPosition(money->transform()->position());
  Step(3);
  EXPECT_EQ(LevelData::Instance().Balance(), 100);
  EXPECT_TRUE(Armed(money));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(CollectiblesTest, APendingReturnNeverHidesThePickUpOnceThePoolHandedItOutAgain) {
  StartLevelWith(0);
  CollectibleBase* money = HandOut("Collectibles/Money", 30);
  Touch(money->transform()->position());
  Leave();
  ASSERT_EQ(LevelData::Instance().Balance(), 30);

  // A restart 0.2 s later: the pool takes everything back and hands the same copy out for the new level.
  RunFor(0.2);
  // Same order as in HandOut, but within the 0.75 s of the first collection, so its return falls
  // due while the pick-up is already in use again. If that return still acted, the pick-up would
  // vanish during the 1.0 s run below.
  money->Deactivate();
  money->Activate();
  money->SetValue(30);
  money->transform()->SetPosition({2, 0.6f, 40});
  RunFor(1.0);  // well past the first collection's 0.75 s
  EXPECT_TRUE(money->Active());
  EXPECT_TRUE(money->gameObject()->activeSelf());
  EXPECT_TRUE(Visible(money)->activeSelf());
  EXPECT_TRUE(Armed(money));

  // And it pays again in the new level, then returns on its own timer.
  Touch({2, 0.6f, 40});
  // No new StartLevelWith ran in between, so the second payment adds to the first: 30 + 30 = 60.
  EXPECT_EQ(LevelData::Instance().Balance(), 60);
  RunFor(0.8);
  EXPECT_FALSE(money->Active());
}

// A new level may hand out a pick-up that is still on (collected moments ago, its return pending) without switching
// it off and on: it must come out as the switch would leave it. Two copies of each kind, collected alike; one is
// switched off and on, the other reused in place.
struct ReuseCase {
  const char* name;
  const char* templatePath;
};

class ReuseEachKind : public CollectiblesTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(ReuseEachKind, AReusedPickUpComesOutAsASwitchOffAndOnLeavesIt) {
  StartLevelWith(100);
  CollectibleBase* switched = HandOut(GetParam().templatePath, 10, {0, 0.6f, 10});
  CollectibleBase* reused = HandOut(GetParam().templatePath, 10, {3, 0.6f, 10});
  ASSERT_NE(switched, nullptr);
  ASSERT_NE(reused, nullptr);
  // Passing true also searches children that are switched off, which the key's effect object is
  // until a collection.
  auto effectOf = [](CollectibleBase* c) { return c->gameObject()->GetComponentInChildren<gd::ParticleEffect>(true); };
  Touch(switched->transform()->position());
  Touch(reused->transform()->position());
  Leave();
  // Particles have to exist before the hand-out, otherwise the count of 0 below would prove
  // nothing about clearing. Five steps are about 0.1 s, well short of the pending return.
  Step(5);  // the effects have particles
  ASSERT_TRUE(reused->Active());
  ASSERT_FALSE(Armed(reused));

  switched->Deactivate();
  switched->Activate();
  reused->Reuse();
  for (CollectibleBase* c : {switched, reused}) {
    const std::string which = c == switched ? "switched" : "reused";
    EXPECT_TRUE(c->Active()) << which;
    EXPECT_TRUE(c->gameObject()->activeInHierarchy()) << which;
    EXPECT_TRUE(Armed(c)) << which;
    EXPECT_TRUE(Visible(c)->activeInHierarchy()) << which;
    gd::ParticleEffect* effect = effectOf(c);
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isPlaying()) << which;
    EXPECT_EQ(effect->particleCount(), 0) << which << ": cleared";
  }
  EXPECT_EQ(effectOf(reused)->gameObject()->activeSelf(), effectOf(switched)->gameObject()->activeSelf());
  // Both copies were handed out once by HandOut and once more here, so Reuse has to count a
  // hand-out just as the switch does.
  EXPECT_EQ(reused->handOuts(), switched->handOuts());

  RunFor(1.0);  // past the collection's pending return
  EXPECT_TRUE(reused->Active()) << "the return of the last hand-out does nothing";
  // One check serves the three kinds: a key raises the key count, while money and minus move the
  // balance by 10. The start of 100 matters for the minus, which takes nothing when it is not
  // covered.
  const int keys = PlayerData::Instance().keyCount;
  const int balance = LevelData::Instance().Balance();
  Touch(reused->transform()->position());
  EXPECT_TRUE(PlayerData::Instance().keyCount != keys || LevelData::Instance().Balance() != balance)
      << "collected again";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReuseEachKind,
                         ::testing::Values(ReuseCase{"Money", "Collectibles/Money"},
                                           ReuseCase{"Minus", "Collectibles/Minus"},
                                           ReuseCase{"Key", "Collectibles/Key"}),
                         [](const ::testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

// The switch counts a pick-up as enabled in that frame, so a key handed out again does not turn until the next.
TEST_F(CollectiblesTest, AKeyReusedInPlaceWaitsForTheNextFrameToTurnAsASwitchedOneDoes) {
  auto* switched = static_cast<KeyCollectible*>(HandOut("Collectibles/Key", 0));
  auto* reused = static_cast<KeyCollectible*>(HandOut("Collectibles/Key", 0, {3, 0.6f, 10}));
  Step();
  switched->Deactivate();
  switched->Activate();
  reused->Reuse();
  // Read after the hand-outs, so the turn made by the earlier Step is already included and only
  // later turning shows.
  const gd::Quaternion before[] = {switched->collectibleTransform->transform().localRotation(),
                                   reused->collectibleTransform->transform().localRotation()};
  engine.scene().RunFixedUpdate();  // the rest of this frame's fixed steps
  EXPECT_EQ(switched->collectibleTransform->transform().localRotation(), before[0]);
  EXPECT_EQ(reused->collectibleTransform->transform().localRotation(), before[1]);
  Step();
  EXPECT_NE(reused->collectibleTransform->transform().localRotation(), before[1]) << "turns from the next frame";
}

TEST_F(CollectiblesTest, KeysSpinAboutTheirXAxisWhileHandedOutAndMoneyDoesNot) {
  auto* key = static_cast<KeyCollectible*>(HandOut("Collectibles/Key", 0));
  auto* money = static_cast<NutritiveCollectible*>(HandOut("Collectibles/Money", 0, {0, 0.6f, 30}));
  gd::Quaternion moneyStart = money->collectibleMesh->transform().localRotation();
  gd::Quaternion keyStart = key->collectibleTransform->transform().localRotation();
  RunFor(1.0);  // 50 physics steps
  // The inverse of the start rotation takes out the key's initial pose and leaves only the turn
  // made since, in the key's own axes.
  gd::Quaternion turned = gd::Quaternion::Inverse(keyStart) * key->collectibleTransform->transform().localRotation();
  gd::Quaternion expected = gd::Quaternion::Euler({-50, 0, 0});
  // 50 degrees over 50 steps is 1 degree a step, so 1.5 tolerates one step more or less. Angle has
  // no sign; the direction is checked by comparing with the rotation of -50.
  EXPECT_NEAR(gd::Quaternion::Angle(turned, expected), 0, 1.5f) << "about 50 degrees a second, backwards about x";
  EXPECT_GT(gd::Quaternion::Angle(keyStart, key->collectibleTransform->transform().localRotation()), 45);
  EXPECT_EQ(money->collectibleMesh->transform().localRotation(), moneyStart);

  key->Deactivate();
  // Read after Deactivate: the test asks that an idle key holds still, not that it returns to its
  // first pose.
  gd::Quaternion idle = key->collectibleTransform->transform().localRotation();
  RunFor(0.5);
  EXPECT_EQ(key->collectibleTransform->transform().localRotation(), idle);
}

TEST_F(CollectiblesTest, TheKeysEffectObjectIsShownOnlyForACollection) {
  auto* key = static_cast<KeyCollectible*>(HandOut("Collectibles/Key", 0));
  gd::GameObject* effect = key->collectEffect->gameObject();
  EXPECT_FALSE(effect->activeSelf());
  Touch(key->transform()->position());
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_TRUE(key->collectEffect->isPlaying());
  RunFor(0.8);
  EXPECT_FALSE(effect->activeSelf());
  // The deferred return has already put the key away, so this is a fresh hand-out, which must not
  // bring the effect object back.
  key->Activate();
  EXPECT_FALSE(effect->activeSelf());
}

}  // namespace
}  // namespace game
