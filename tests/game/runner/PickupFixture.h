// A small world for the pick-up and gate tests: fresh statics, an engine, an in-memory preferences store, the
// shipped content as the resource store (templates and the configuration's brand logos), a runner (an initialised
// PlayerCharacter with a trigger box, as in the main scene) and the sound manager. Objects meet through the real
// trigger pass: Touch puts the runner on an object and steps one physics step; Leave takes it away again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/core/GameComponents.h"
#include "game/core/PlayerCharacter.h"
#include "game/services/AudioManager.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Prefab.h"
#include "platform/storage/PreferencesStore.h"

namespace game::test {

class PickupTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 50.0f;  // one physics step a frame

  PickupTest() : resources(std::string(GD_SOURCE_DIR) + "/assets") {}

  void SetUp() override {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::Random::InitState(11);
    gd::PreferencesStore::SetCurrent(&store);
    gd::Resources::SetCurrent(&resources);
    RegisterGameComponents(gd::ComponentRegistry::Instance());

    audio = engine.scene().CreateObject("AudioManager")->AddComponent<AudioManager>();
    gd::GameObject* body = engine.scene().CreateObject("Runner");
    body->SetTag("Player");
    auto* box = body->AddComponent<gd::BoxCollider>();  // as in the main scene: a trigger of its own
    box->SetTrigger(true);
    box->SetCenter({0, 0.9f, 0});
    box->SetSize({0.8f, 1.8f, 0.8f});
    engine.scene().CreateObject("MainChild", &body->transform());
    runner = body->AddComponent<PlayerCharacter>();
    runner->Init();
    Leave();
    gd::Log::Clear();
  }
  void TearDown() override {
    ResetStatics();
    gd::Resources::SetCurrent(nullptr);
    gd::PreferencesStore::SetCurrent(nullptr);
  }

  // Starts a level with this much saved money.
  void StartLevelWith(int money) {
    PlayerData::Instance().money = money;
    LevelData::Instance().Reset();
  }

  gd::GameObject* Make(const std::string& templatePath, gd::Vector3 at) {
    gd::GameObject* object = gd::Instantiate(resources.LoadTemplate(templatePath));
    EXPECT_NE(object, nullptr) << templatePath;
    if (object) object->transform().SetPosition(at);
    return object;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  void RunFor(double seconds) { engine.RunFor(seconds, kFrame); }
  // The runner stands on `at` for one physics step (an enter, when it was elsewhere before).
  void Touch(gd::Vector3 at) {
    runner->transform()->SetPosition(at);
    Step();
  }
  // The runner steps away, far from everything (an exit).
  void Leave() {
    runner->transform()->SetPosition({0, 0, -1000});
    Step();
  }

  std::vector<std::string> Sounds() const { return audio->played(); }
  static std::vector<std::string> Lines(gd::LogLevel level) {
    std::vector<std::string> out;
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == level) out.emplace_back(line.text);
    return out;
  }

  gd::Engine engine;
  gd::PreferencesStore store;  // in memory
  gd::Resources resources;
  AudioManager* audio = nullptr;
  PlayerCharacter* runner = nullptr;
};

}  // namespace game::test
