// A small world for the end-screen, leaderboard and showroom tests: fresh statics, an engine, an in-memory
// preferences store and the shipped content as the resource store (configuration, row and icon templates). Views
// are put together by hand from plain objects, so each test shows only what it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/base/GameStatics.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/RectTransform.h"

namespace game::test {

class UiTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 100.0f;

  UiTest() : resources(std::string(GD_SOURCE_DIR) + "/assets") {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    gd::Random::InitState(7);
    gd::PreferencesStore::SetCurrent(&store);
    gd::Resources::SetCurrent(&resources);
  }
  ~UiTest() override {
    ResetStatics();
    gd::Resources::SetCurrent(nullptr);
    gd::PreferencesStore::SetCurrent(nullptr);
    gd::Log::SetPrintLevel(gd::LogLevel::Message);
  }

  gd::GameObject* Object(const std::string& name, gd::GameObject* parent = nullptr) {
    return engine.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  // A UI element with point anchors at the parent's centre.
  gd::RectTransform* Rect(const std::string& name, gd::GameObject* parent, gd::Vector2 at, gd::Vector2 size) {
    auto* rect = Object(name, parent)->AddComponent<gd::RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return rect;
  }
  void RunFor(double seconds) { engine.RunFor(seconds, kFrame); }

  gd::PreferencesStore store;
  gd::Resources resources;
  gd::Engine engine;
};

}  // namespace game::test
