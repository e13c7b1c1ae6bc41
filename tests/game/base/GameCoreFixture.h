// A fresh engine and clean statics for each test; frames are stepped with engine.Tick / engine.RunFor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace game::testing {

class GameCoreTest : public ::testing::Test {
 protected:
  GameCoreTest() {
    ResetStatics();
    gd::Log::Clear();
    gd::Random::InitState(1234);
  }
  ~GameCoreTest() override { ResetStatics(); }

  static constexpr float kFrame = 1.0f / 60.0f;
  gd::Engine engine;
  std::vector<std::string> calls;
};

}  // namespace game::testing
