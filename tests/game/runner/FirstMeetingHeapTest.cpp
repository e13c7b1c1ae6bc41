// A level meets most of its pick-ups and gates once: the first key taken, the first gate bought or refused in it
// must not reach the heap just because that object never did it before. Each case warms up on one object of a
// kind, then counts what a second, fresh one takes, the frames of its animation included.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "game/runner/Gate.h"
#include "game/runner/KeyCollectible.h"
#include "game/runner/PickupFixture.h"
#include "game/state/LevelData.h"
#include "platform/core/Memory.h"
#include "platform/scene/GameObject.h"

namespace game {
namespace {

class FirstMeetingHeapTest : public test::PickupTest {
 protected:
  KeyCollectible* LayKey(float z) {
    gd::GameObject* object = Make("Collectibles/Key", {0, 0.6f, z});
    auto* key = object ? object->GetComponent<KeyCollectible>() : nullptr;
    if (!key) return nullptr;
    key->Deactivate();  // idle in the pool, then laid as a level loads
    key->Activate();
    return key;
  }
  Gate* PlaceGate(float price, float z) {
    gd::GameObject* object = Make("Gates/PartGate", {0, -0.5f, z});
    Gate* gate = object ? object->GetComponent<Gate>() : nullptr;
    if (!gate) return nullptr;
    gate->Deactivate();
    gate->Activate();
    gate->Init(CarPieceType::ENGINE, PieceBrand::BMW, PieceQuality::HIGH, price, 5);
    return gate;
  }
  void RunInto(gd::Transform* at) {
    Leave();
    Touch(at->position() + gd::Vector3{0, 0.5f, 0});
  }
  // What `meet` and the 1.5 s after it took from the heap.
  std::uint64_t Counted(const std::function<void()>& meet) {
    const std::uint64_t before = gd::memory::AllocationCount();
    meet();
    RunFor(1.5);
    return gd::memory::AllocationCount() - before;
  }
};

TEST_F(FirstMeetingHeapTest, ASecondKeyOrGateOfALevelTakesNothingFromTheHeap) {
  ASSERT_TRUE(gd::memory::Counting());
  const struct {
    const char* what;
    int money;
    float price;  // gates only; below 0 a key
  } cases[] = {
      {"a key taken, its effect shown for the first time", 0, -1},
      {"a part bought, its flight a new sequence", 1000, 10},
      {"a gate refused, its tag saying what is lacking", 5, 250},
  };
  float z = 10;
  for (const auto& c : cases) {
    StartLevelWith(c.money);
    gd::Transform* first = nullptr;
    gd::Transform* second = nullptr;
    if (c.price < 0) {
      KeyCollectible* a = LayKey(z += 20);
      KeyCollectible* b = LayKey(z += 20);
      ASSERT_TRUE(a && b) << c.what;
      first = a->transform(), second = b->transform();
    } else {
      Gate* a = PlaceGate(c.price, z += 20);
      Gate* b = PlaceGate(c.price, z += 20);
      ASSERT_TRUE(a && b) << c.what;
      first = a->transform(), second = b->transform();
    }
    Counted([&] { RunInto(first); });
    EXPECT_EQ(Counted([&] { RunInto(second); }), 0u) << c.what;
  }
  EXPECT_EQ(LevelData::Instance().NotEnoughMoneyTimes, 2) << "both gates of the last case refused";
}

}  // namespace
}  // namespace game
