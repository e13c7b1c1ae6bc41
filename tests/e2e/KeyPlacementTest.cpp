// Keys decide which car races, so each authored level's keys must read as a prize: none stands among penalty
// blocks, whatever the seed that deals the blocks out (the generator deals money there instead).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "game/level/LevelGenerator.h"
#include "game/runner/KeyCollectible.h"
#include "game/runner/ReductiveCollectible.h"
#include "platform/scene/GameObject.h"
#include "support/TestWorld.h"

namespace game {
namespace {

constexpr float kClearAcross = LevelGenerator::kKeyClearAcross;
constexpr float kClearAlong = LevelGenerator::kKeyClearAlong;

TEST(KeyPlacement, NoAuthoredKeyStandsAmongPenaltyBlocks) {
  for (int level = 0; level < 15; ++level) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      test::TestWorldOptions options{.seed = seed,
                                     .playerData = R"({"tutorialCompleted":true,"isPerformanceMeasured":true})",
                                     .startLevel = level};
      test::TestWorld world(options);
      world.Step();
      const gd::Scene& scene = world.engine().scene();
      for (KeyCollectible* key : scene.FindObjectsOfType<KeyCollectible>(false)) {
        const gd::Vector3 k = key->transform()->position();
        for (ReductiveCollectible* block : scene.FindObjectsOfType<ReductiveCollectible>(false)) {
          const gd::Vector3 b = block->transform()->position();
          EXPECT_FALSE(std::fabs(b.x - k.x) < kClearAcross && std::fabs(b.z - k.z) < kClearAlong)
              << "level " << level + 1 << ", seed " << seed << ": the key at (" << k.x << ", " << k.z
              << ") has a penalty block at (" << b.x << ", " << b.z << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace game
