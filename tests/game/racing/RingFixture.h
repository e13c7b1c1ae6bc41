// A selector ring on its own: an engine, an in-memory preferences store, a configuration with a chosen trigger
// duration, the alert view, and a walker (a trigger box like the character's) that steps in and out of the ring
// through the real trigger pass. The result platform's slot records the ids it is told.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/racing/CarSelector.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "game/ui/AlertMenuView.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/PreferencesStore.h"

namespace game::racing_test {

class RingTest : public ::testing::Test {
 protected:
  // Frames of a quarter second: exact in binary, so the countdown's arithmetic is exact too.
  static constexpr float kFrame = 0.25f;

  void SetUp() override {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::PreferencesStore::SetCurrent(&store);
    auto config = std::make_unique<GameConfig>();
    config->carSelectorTriggerDuration = 5;
    GameConfig::Register(std::move(config));
    alert = engine.scene().CreateObject("AlertMenu")->AddComponent<AlertMenuView>();
    ResultPlatformController::OnCarSelected = [this](int id) { chosen.push_back(id); };

    // Built inactive and switched on once the references are set, as content does: Awake reads them.
    gd::GameObject* ringObject = engine.scene().CreateObject("Ring");
    ringObject->SetActive(false);
    ringObject->transform().SetPosition({0, 0, 10});
    auto* box = ringObject->AddComponent<gd::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize({3, 2, 3});
    collider = box;
    gd::GameObject* graphic = engine.scene().CreateObject("SelectionRing", &ringObject->transform());
    graphic->transform().SetLocalPosition({0, 0.01f, 0});
    gd::GameObject* main = engine.scene().CreateObject("MainSprite", &graphic->transform());
    gd::GameObject* fill = engine.scene().CreateObject("FillSprite", &graphic->transform());
    fill->AddComponent<gd::SpriteRenderer>()->size = {3, 3};
    ring = ringObject->AddComponent<CarSelector>();
    ring->id = 2;
    ring->selectionRing = graphic;
    ring->mainSprite = main->AddComponent<gd::SpriteRenderer>();
    ring->fillSprite = fill->GetComponent<gd::SpriteRenderer>();
    ringObject->SetActive(true);

    walker = engine.scene().CreateObject("Walker");
    walker->SetTag("Player");
    auto* body = walker->AddComponent<gd::BoxCollider>();
    body->SetTrigger(true);
    body->SetSize({0.8f, 1.8f, 0.8f});
    Leave();
  }
  void TearDown() override {
    ResetStatics();
    gd::PreferencesStore::SetCurrent(nullptr);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  // Into the ring; the trigger pass of the next frame sees it (and that frame's update counts down).
  void Enter() {
    walker->transform().SetPosition({0, 0, 10});
    Step();
  }
  void Leave() {
    walker->transform().SetPosition({0, 0, -50});
    Step();
  }
  static bool TestLogged(const char* text) { return gd::Log::Contains(text); }
  gd::Vector2 FillSize() const { return ring->fillSprite->size; }

  gd::Engine engine;
  gd::PreferencesStore store;
  AlertMenuView* alert = nullptr;
  CarSelector* ring = nullptr;
  gd::BoxCollider* collider = nullptr;
  gd::GameObject* walker = nullptr;
  std::vector<int> chosen;
};

}  // namespace game::racing_test
