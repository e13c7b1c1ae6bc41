/*
 * Turns a car's part values into the gear times and target speeds its motion controller drives by.
 * The values are loaded or combined into carComponents, ON_START derives power and the speed of
 * each gear from them, and the race events pass the resulting tables on. The values must therefore
 * be in place before ON_START, and ON_START must come before either race event, which would
 * otherwise hand over the speeds of an earlier start or none.
 */
#include "game/racing/CarBase.h"

#include <algorithm>

#include "game/racing/RaceMenuView.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace game {

namespace {

// b raised by c percent, in this order of operations.
float Raise(float b, float c) { return b + b * (c / 100); }

}  // namespace

void CarBase::Init() {
  carComponents = CarComponents{};
  CarEventManager = std::make_unique<game::CarEventManager>();
  CarBehaviourController = gameObject()->GetComponent<game::CarBehaviourController>();
  if (!CarBehaviourController) CarBehaviourController = gameObject()->AddComponent<game::CarBehaviourController>();
  // The position at this moment becomes the start point that ON_LAUNCH later brings the car to, so
  // the car must be placed before Init.
  CarBehaviourController->Init(transform(), transform()->position());
  SubscribeEvents();
}

void CarBase::SetCarComponentValues(const CarComponents& components) {
  carComponents.enginePower = components.enginePower;
  carComponents.gearTransmissionTimes = components.gearTransmissionTimes;
  carComponents.speedRatioByGear = components.speedRatioByGear;
  carComponents.turbo = components.turbo;
  carComponents.intake = components.intake;
  carComponents.weight = components.weight;
  carComponents.tireQuality = components.tireQuality;
  carComponents.nitrous = components.nitrous;
}

// Collected figures are percentages: a base enginePower of 200 with 15 collected gives 200 + 200 *
// 0.15 = 230, and a base of 0 stays 0. The speed ratios come from the base car unchanged.
void CarBase::CombineCarComponentValues(const CarComponents& baseComponents, const CarComponents& collectedComponents) {
  carComponents.enginePower = Raise(baseComponents.enginePower, collectedComponents.enginePower);
  carComponents.turbo = Raise(baseComponents.turbo, collectedComponents.turbo);
  carComponents.intake = Raise(baseComponents.intake, collectedComponents.intake);
  carComponents.weight = Raise(baseComponents.weight, collectedComponents.weight);
  carComponents.tireQuality = Raise(baseComponents.tireQuality, collectedComponents.tireQuality);
  carComponents.speedRatioByGear = baseComponents.speedRatioByGear;
  carComponents.gearTransmissionTimes = ConfigureTransmissionDurations(baseComponents, collectedComponents);
  Nitrous nitrous;
  nitrous.durationInSeconds =
      Raise(baseComponents.nitrous.durationInSeconds, collectedComponents.nitrous.durationInSeconds);
  nitrous.factor = Raise(baseComponents.nitrous.factor, collectedComponents.nitrous.factor);
  carComponents.nitrous = nitrous;
  // Car::UseNitrous reads this copy, not the one in carComponents.
  LevelData::Instance().CarNitrous = nitrous;
}

std::vector<float> CarBase::ConfigureTransmissionDurations(const CarComponents& baseComponents,
                                                           const CarComponents& collectedComponents) const {
  // With a factor of 25, a 4 s gear takes 4 - 0.25 * 4 = 3 s, while a 0.6 s gear would come to
  // 0.45 s and is held at 0.5 s.
  const float f = collectedComponents.gearTransmissionFactor / 100;
  std::vector<float> times;
  times.reserve(baseComponents.gearTransmissionTimes.size());
  // No gear accelerates for less than half a second, however much transmission was bought.
  for (float t : baseComponents.gearTransmissionTimes) times.push_back(std::max(t - f * t, 0.5f));
  return times;
}

// Power 250 with ratio 40 gives 2.5 * 40 = 100. StartRace refuses to run with fewer speeds than
// gear times, so the ratio list must be at least as long as the list of times.
std::vector<float> CarBase::CalculateSpeedValues(float carPower) const {
  std::vector<float> speeds;
  speeds.reserve(carComponents.speedRatioByGear.size());
  for (float r : carComponents.speedRatioByGear) speeds.push_back((carPower / 100) * r);
  return speeds;
}

void CarBase::SubscribeEvents() {
  CarEventManager->SubscribeEvent(CarEventType::ON_START, [this] { OnStart(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_LAUNCH, [this] { OnLaunch(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_RACE, [this] { OnRace(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_MANUAL_RACE, [this] { OnManualRace(); });
  CarEventManager->SubscribeEvent(CarEventType::ON_FINISH_LINE, [this] { OnFinishLine(); });
}

void CarBase::OnStart() {
  const GameConfig& config = GameConfig::Instance();
  // Weight is added like the other parts, so whether more of it raises or lowers the power depends
  // on the sign of its percentage in the config.
  power = carComponents.enginePower * config.engineEffectPercentage +
          carComponents.turbo * config.turboEffectPercentage + carComponents.intake * config.intakeEffectPercentage +
          carComponents.weight * config.weightEffectPercentage;
  grip = carComponents.tireQuality * config.tyreEffectPercentage;
  // Nothing reads the launch time (the launch takes the first gear's time); a car without grip gets 0 rather than
  // a division by zero.
  launchTime = grip != 0 ? (1 / grip) * 2 : 0;
  carComponents.speedByGear = CalculateSpeedValues(power);
}

void CarBase::OnLaunch() { (void)MoveCarToStartPoint(); }

gd::Task<> CarBase::MoveCarToStartPoint() { co_await CarBehaviourController->MoveToStartPoint(); }

void CarBase::OnRace() {
  CarBehaviourController->StartRace(launchTime, carComponents.gearTransmissionTimes, carComponents.speedByGear);
}

void CarBase::OnManualRace() {
  RaceMenuView::OnShiftCountDetermined.Invoke(static_cast<int>(carComponents.gearTransmissionTimes.size()));
  // This only loads the tables and resets the gear to 0; the speed first changes when GearUp is
  // called.
  CarBehaviourController->StartRaceManual(carComponents.gearTransmissionTimes, carComponents.speedByGear);
}

void CarBase::OnFinishLine() { CarBehaviourController->ChangeCurrentSpeedInTime(0, 3); }

void CarBase::PlayerCarGoToRaceZone() {
  gd::Transform& t = *transform();
  const gd::Vector3 p = t.localPosition();
  const float px = t.parent() ? t.parent()->localPosition().x : 0.0f;
  // Each step takes 1 s, and the turn is placed at second 1 to run alongside the second move. From
  // local x 5 under a parent at x 1, the car goes to 3, then 1, then 0.
  gd::CurrentTweens()
      .NewSequence()
      .Append(gd::Tweens::LocalMove(t, {p.x - 2, p.y, p.z}, 1).SetEase(gd::Ease::InOutSine))
      .Append(gd::Tweens::LocalMove(t, {px, p.y, p.z}, 1).SetEase(gd::Ease::InOutSine))
      .Insert(1, gd::Tweens::LocalRotate(t, {0, 0, 0}, 1).SetEase(gd::Ease::InOutSine))
      .Append(gd::Tweens::LocalMove(t, {0, 0, 0}, 1).SetEase(gd::Ease::InOutSine))
      .SetTarget(&t);
}

}  // namespace game
