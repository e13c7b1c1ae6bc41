// A fresh engine and clean statics for the race car tests, a configuration with known effect weights, the
// reference car values, and a probe that samples a car's speed after every frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/base/GameStatics.h"
#include "game/racing/CarBase.h"
#include "game/racing/CarBehaviourController.h"
#include "game/state/CarComponents.h"
#include "game/state/GameConfig.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace game::racing_test {

// The car model's built-in reference values: five gears.
inline CarComponents ReferenceCar() {
  CarComponents c;
  c.enginePower = 50;
  c.gearTransmissionTimes = {2.0f, 0.75f, 1.0f, 1.2f, 2.0f};
  c.speedRatioByGear = {5, 10, 15, 20, 40};
  c.turbo = 1.2f;
  c.intake = 1.5f;
  c.weight = 10;
  c.tireQuality = 20;
  c.nitrous = Nitrous{3, 2};
  return c;
}

// Samples one controller's speed at the end of every frame, with the clocks of that frame.
struct SpeedProbe : gd::Component {
  struct Sample {
    double wallTime;
    double gameTime;
    float speed;
  };
  const CarBehaviourController* controller = nullptr;
  std::vector<Sample> samples;
  void LateUpdate() override {
    const gd::Time& t = gd::Engine::Current().time();
    samples.push_back({t.wallTime, t.time, controller->CurrentSpeed()});
  }
};

class RacingTest : public ::testing::Test {
 protected:
  RacingTest() {
    ResetStatics();
    gd::Log::SetPrintLevel(gd::LogLevel::Silent);
    gd::Log::Clear();
    // Weights that make the reference car's power easy to read: only the engine counts, twice.
    auto config = std::make_unique<GameConfig>();
    config->engineEffectPercentage = 2;
    config->tyreEffectPercentage = 0.1f;
    this->config = config.get();
    GameConfig::Register(std::move(config));
  }
  ~RacingTest() override { ResetStatics(); }

  // A car object with a CarBase, initialised at `position`.
  CarBase* MakeCar(gd::Vector3 position = {}) {
    gd::GameObject* object = engine.scene().CreateObject("Car");
    object->transform().SetPosition(position);
    CarBase* car = object->AddComponent<CarBase>();
    car->Init();
    return car;
  }
  static CarBehaviourController* ControllerOf(const CarBase* car) {
    return car->gameObject()->GetComponent<CarBehaviourController>();
  }
  SpeedProbe* Probe(const CarBehaviourController* controller) {
    SpeedProbe* probe = engine.scene().CreateObject("Probe")->AddComponent<SpeedProbe>();
    probe->controller = controller;
    return probe;
  }
  // Exactly `frames` frames (RunFor may add one, as float frame lengths add up to a little less than asked).
  void Ticks(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) engine.Tick(frameSeconds);
  }
  static bool LoggedError(const std::string& part) {
    for (const gd::LogLine& line : gd::Log::Lines())
      if (line.level == gd::LogLevel::Error && line.text.find(part) != std::string::npos) return true;
    return false;
  }

  gd::Engine engine;
  GameConfig* config = nullptr;
};

}  // namespace game::racing_test
