// Drives the race half of a level in the booted game: start the run, end the track, stand the character in a ring
// (placed there: the test does not walk), then a scripted driver that asks for each upshift a fixed delay after
// the shift buttons allow it and fires nitrous with the last upshift. Records the moments of the timeline on game
// time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/base/CarEventType.h"
#include "game/core/PlayerCharacter.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/Car.h"
#include "game/racing/CarBehaviourController.h"
#include "game/racing/CarSelector.h"
#include "game/racing/RaceMenuView.h"
#include "game/racing/ResultPlatformController.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelCarBonuses.h"
#include "game/state/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

namespace game::e2e {

// Asks for upshifts `delay` seconds after each moment they become possible; nitrous with the last one.
struct ScriptedDriver : gd::Component {
  CarBehaviourController* motion = nullptr;
  float delay = 0;
  bool useNitrous = true;
  bool allowed = false;
  double allowedAt = 0;
  int upshifts = 0;
  bool nitrousFired = false;

  void Allow() {
    allowed = true;
    allowedAt = gd::Engine::Current().time().time;
  }
  void Update() override {
    if (!allowed || gd::Engine::Current().time().time - allowedAt < delay - 1e-6) return;
    const int gears = static_cast<int>(motion->transmissionsTimesForManualShifting.size());
    if (motion->CurrentGear() >= gears) return;
    allowed = false;
    if (useNitrous && motion->CurrentGear() == gears - 1 && Car::OnNitrous) {
      Car::OnNitrous();
      nitrousFired = true;
    }
    ++upshifts;
    if (Car::OnGearUp) Car::OnGearUp();
  }
};

struct RaceLog {
  double placed = -1;    // the character stood in the ring
  double chosen = -1;    // the ring completed (T)
  double race = -1;      // ON_RACE
  double carStart = -1;  // car ON_START on the player's car
  double opponentStart = -1;
  double manualRace = -1;  // car ON_MANUAL_RACE on the player's car
  double opponentRace = -1;
  double finish = -1;        // the first car through the finish trigger (F)
  double finishScreen = -1;  // ON_FINISH_SCREEN
  bool playerFirst = false;  // IsLevelCompleted when F happened
  float playerZAtFinish = 0, opponentZAtFinish = 0;
  float playerStartZ = 0, opponentStartZ = 0;
  // Seconds from the start signal (ON_MANUAL_RACE) to each car's crossing of the finish line.
  double playerTime = -1, opponentTime = -1;
};

class RaceDriver {
 public:
  explicit RaceDriver(test::TestWorld& world) : _world(world) {}

  double Now() const { return _world.engine().time().time; }
  ResultPlatformController* Platform() const { return _world.Get<ResultPlatformController>(); }
  CarBase* PlayerCar() const { return Platform()->playerCar; }
  CarBase* OpponentCar() const { return Platform()->opponentCar; }
  gd::Transform* Ring(int index) const {
    return Platform()->transform()->Find("SelectionAreas/SelectionArea" + std::to_string(index) + "/PurchaseArea/Ring");
  }

  // From the first frame to the run with input on: the start button and the run's first 0.7 s.
  void StartRun() {
    _world.Step();
    Subscribe();
    ASSERT_TRUE(_world.ClickButton("StartButton"));
    _world.RunFor(0.7);
  }

  // The start of the run, then ON_LEVEL_END raised at once.
  void StartAndEndTrack() {
    StartRun();
    _world.Raise(CharacterEventType::ON_LEVEL_END);
    _world.Step();
  }

  // Stands the character in ring `index` and waits until the choice is made (T).
  void ChooseCar(int index) {
    gd::Transform* ring = Ring(index);
    ASSERT_NE(ring, nullptr);
    gd::Vector3 at = ring->position();
    _world.Character()->transform()->SetPosition({at.x, at.y, at.z});
    log.placed = Now();
    for (int i = 0; i < 600 && !LevelData::Instance().IsCarSelected; ++i) _world.Step();
    log.chosen = Now();
  }

  // The race with a scripted driver; returns when the finish screen is up (or after a minute).
  void Race(float shiftDelay, bool nitrous = true) {
    if (driver) driver->gameObject()->SetActive(false);
    gd::GameObject* object = _world.engine().scene().CreateObject("ScriptedDriver");
    driver = object->AddComponent<ScriptedDriver>();
    driver->motion = PlayerCar()->gameObject()->GetComponent<CarBehaviourController>();
    driver->delay = shiftDelay;
    driver->useNitrous = nitrous;
    const float finishZ = Platform()->finishTrigger->transform()->position().z;
    for (int i = 0; i < 60 * 60 && log.finishScreen < 0; ++i) {
      _world.Step();
      if (afterStep) afterStep();
      if (log.manualRace < 0) continue;
      // The finish line by position, for both cars, so the loser's time is known too.
      if (log.playerTime < 0 && PlayerCar()->transform()->position().z >= finishZ - 2.7f)
        log.playerTime = Now() - log.manualRace;
      if (log.opponentTime < 0 && OpponentCar()->transform()->position().z >= finishZ - 2.7f)
        log.opponentTime = Now() - log.manualRace;
    }
  }

  RaceLog log;
  ScriptedDriver* driver = nullptr;
  std::function<void()> afterStep;  // runs after each frame of Race (a test may step further frames in it)

 private:
  void Subscribe() {
    _world.Events().SubscribeEvent(CharacterEventType::ON_RACE, [this] { log.race = Now(); });
    _world.Events().SubscribeEvent(CharacterEventType::ON_FINISH_SCREEN, [this] { log.finishScreen = Now(); });
    PlayerCar()->GetEventManager()->SubscribeEvent(CarEventType::ON_START, [this] {
      log.carStart = Now();
      log.playerStartZ = PlayerCar()->transform()->position().z;
    });
    OpponentCar()->GetEventManager()->SubscribeEvent(CarEventType::ON_START, [this] {
      log.opponentStart = Now();
      log.opponentStartZ = OpponentCar()->transform()->position().z;
    });
    PlayerCar()->GetEventManager()->SubscribeEvent(CarEventType::ON_MANUAL_RACE, [this] {
      log.manualRace = Now();
      if (driver) driver->Allow();
      // The race view takes the hook over when it comes in (at ON_RACE), so listen from here on.
      RaceMenuView::OnShifting.RemoveAll(this);
      RaceMenuView::OnShifting.Add(this, [this](bool available) {
        if (available && driver) driver->Allow();
      });
    });
    OpponentCar()->GetEventManager()->SubscribeEvent(CarEventType::ON_RACE, [this] { log.opponentRace = Now(); });
    PlayerCharacter::OnRaceCar.Add([this] {
      if (log.finish >= 0) return;
      log.finish = Now();
      log.playerFirst = LevelData::Instance().IsLevelCompleted;
      log.playerZAtFinish = PlayerCar()->transform()->position().z;
      log.opponentZAtFinish = OpponentCar()->transform()->position().z;
    });
  }

  test::TestWorld& _world;
};

}  // namespace game::e2e
