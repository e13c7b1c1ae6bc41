#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/PlayerCharacter.h"
#include "game/level/CarSelection.h"
#include "game/level/LevelGenerationData.h"
#include "game/level/LevelPoolManager.h"
#include "game/racing/CarSelector.h"
#include "game/racing/RaceMenuView.h"
#include "game/runner/CharacterInputController.h"
#include "game/runner/CharacterMovementController.h"
#include "game/runner/CollectibleBase.h"
#include "game/runner/Gate.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace app {
namespace {

// Things on screen the bot reacts to, each with its own reaction time.
enum What { kTutorialOk = 1, kLeaveShowroom, kClaim, kStart, kShift, kNitrous, kRing };

constexpr float kLaneStep = 0.25f;
// The steering finger's pace in pixels per sixtieth of a second, so it drags as fast at every frame rate.
constexpr float kMaxFingerStep = 60;
constexpr float kFingerGain = 16;  // per unit of distance to the chosen lane
constexpr float kFingerMinX = 60, kFingerMaxX = 1020;
constexpr double kTapRepeat = 0.5;  // seconds before the same button is tapped again
constexpr float kArrived = 0.2f;    // units from the ring's centre that count as standing in it
// A phone held upright is about 65 mm wide, whatever its pixels: the thumb's aim is in millimetres of it.
constexpr float kScreenWidthMm = 65;

std::uint64_t Mix(std::uint64_t z) {  // splitmix64's finaliser: the same numbers on every platform
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
float ToUnit(std::uint64_t z) { return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24); }

template <class T>
T* Active(T* component) {
  return component && component->isActiveAndEnabled() ? component : nullptr;
}

float HalfWidth(const gd::GameObject& object, float fallback) {
  const auto* collider = object.GetComponent<gd::BoxCollider>();
  return collider ? collider->bounds().size().x * 0.5f : fallback;
}

}  // namespace

// Calibration: a simple visual reaction on a phone's screen takes a quarter of a second for a typical player
// (about 180 ms for a fast one, 400 ms and more for one who is not watching), right-skewed, with the odd lapse;
// a thumb lands within about 2 mm of where it aims (a 10 mm target is hit 19 times in 20); contact lasts 60 to
// 90 ms. The steering thumb follows the runner a latency behind and settles a little off the lane it wanted.
std::optional<HumanModel> HumanProfile(std::string_view name) {
  HumanModel h;
  h.on = true;
  if (name == "expert") {
    h.reactionMedian = 0.18f, h.reactionSpread = 0.2f, h.lapseChance = 0.02f, h.lapseSeconds = 0.5f;
    h.tapHold = 0.06f, h.aimErrorMm = 1.5f, h.steerLatency = 0.15f, h.steerErrorUnits = 0.06f;
    h.keyIgnoreChance = 0.05f, h.skill = 0.9f;
  } else if (name == "median") {
    h.reactionMedian = 0.25f, h.reactionSpread = 0.25f, h.lapseChance = 0.05f, h.lapseSeconds = 0.8f;
    h.tapHold = 0.07f, h.aimErrorMm = 2.0f, h.steerLatency = 0.2f, h.steerErrorUnits = 0.1f;
    h.keyIgnoreChance = 0.2f, h.skill = 0.7f;
  } else if (name == "careless") {
    h.reactionMedian = 0.4f, h.reactionSpread = 0.35f, h.lapseChance = 0.15f, h.lapseSeconds = 1.5f;
    h.tapHold = 0.09f, h.aimErrorMm = 3.0f, h.steerLatency = 0.3f, h.steerErrorUnits = 0.2f;
    h.keyIgnoreChance = 0.5f, h.skill = 0.3f;
  } else {
    return std::nullopt;
  }
  return h;
}

Bot::Bot(gd::Engine& engine, BotOptions options)
    : _engine(engine), _options(options), _state(options.seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
  _options.skill = std::clamp(_options.skill, 0.0f, 1.0f);
  _options.human.skill = std::clamp(_options.human.skill, 0.0f, 1.0f);
}

float Bot::Draw(Stream stream) {
  const std::uint64_t n = _drawn[stream]++;
  return ToUnit(Mix(_options.seed * 0x9E3779B97F4A7C15ull + (static_cast<std::uint64_t>(stream) + 1) * 0xD1B54A32D192ED03ull +
                    n * 0x632BE59BD9B4E019ull));
}

float Bot::Gauss(Stream stream) {
  // Box-Muller from two draws of the same stream; 1 - u keeps the logarithm finite.
  const float u = 1.0f - Draw(stream), v = Draw(stream);
  return std::sqrt(-2.0f * std::log(u)) * std::cos(2.0f * 3.14159265f * v);
}

double Bot::HumanReaction() {
  const HumanModel& h = _options.human;
  double t = h.reactionMedian * std::exp(h.reactionSpread * Gauss(kReactionStream));
  if (Draw(kLapseStream) < h.lapseChance) t += h.lapseSeconds * Draw(kLapseStream);
  // No thumb is faster than about a tenth of a second, however lucky the draw.
  return std::max(t, 0.1);
}

bool Bot::IgnoresKey(gd::Vector3 at) const {
  // Decided by the key itself, so the player does not change its mind about a key from frame to frame.
  const auto cell = [](float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v * 2))); };
  const std::uint64_t z = Mix(_options.seed * 0x9E3779B97F4A7C15ull ^ (cell(at.z) * 0xD1B54A32D192ED03ull) ^ cell(at.x));
  return ToUnit(z) < _options.human.keyIgnoreChance;
}

gd::Vector2 Bot::AimError() {
  const float pixelsPerMm = static_cast<float>(_engine.input().screenWidth()) / kScreenWidthMm;
  const float sd = _options.human.aimErrorMm * pixelsPerMm;
  const float dx = Gauss(kAimStream) * sd;
  return {dx, Gauss(kAimStream) * sd};
}

float Bot::Random01() {
  // splitmix64: the same numbers on every platform and standard library.
  std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// [SECTION] the frame

void Bot::BeforeFrame() {
  _fingerLiftedThisFrame = false;
  if (_engine.time().frameCount == 0) return;  // the game starts in its first frame
  Look();
  if (_tapHeld) {  // a tap is a press in one frame and the release in the next (a thumb's: once its hold is over)
    if (_options.human.on && _engine.time().unscaledTime < _tapDownAt + _options.human.tapHold - 1e-9) return;
    Up(kTapFinger, _tapAt);
    _tapHeld = false;
    return;
  }

  // Screens first: the tutorial's OK, the way back from the showroom overview that a first start opens with, the
  // claim, the start button.
  for (auto [what, name] : {std::pair{kTutorialOk, "OkButton"},
                            {kLeaveShowroom, "GoBackButton"},
                            {kClaim, "ClaimButton"},
                            {kStart, "StartButton"}}) {
    if (!ButtonTappable(name)) continue;
    if (Reacted(what)) TapButton(name);
    return;
  }

  // The level's phase says what is being played; the controls of each answer a little later (the runner's input
  // half a second after the start, the joystick and the race controls as they come in).
  game::PlayerCharacter* character = Active(_sight.character);
  game::CharacterMovementController* movement = character ? character->CharacterMovementController : nullptr;
  Phase phase = Phase::Idle;
  switch (_sight.character ? _sight.character->Phase() : game::LevelPhase::LOADING) {
    case game::LevelPhase::RUN:
      if (character && character->inputController() && character->inputController()->active()) phase = Phase::Track;
      break;
    case game::LevelPhase::PLATFORM:
      if (movement && movement->onScreenJoystick() && movement->onScreenJoystick()->isActiveAndEnabled())
        phase = Phase::Platform;
      break;
    case game::LevelPhase::RACE:
      if (Active(_sight.raceView)) phase = Phase::Race;
      break;
    default:
      break;
  }

  if (phase != _phase) {
    LiftFinger();
    _phase = phase;
    _targetRing = -1;
    _raceShifts = 0;
    _nextLaneDecision = 0;
    _pendingLanes.clear();
    // A careless player settles for the first car it can have; a thumb decides that once per visit.
    if (_phase == Phase::Platform && _options.human.on) _settlesForAnyCar = HumanSkill() < 0.5f && Draw(kAttentionStream) < 0.5f;
  }
  switch (_phase) {
    case Phase::Track:
      Steer(*character);
      break;
    case Phase::Platform:
      Walk(*character);
      break;
    case Phase::Race:
      Race();
      break;
    case Phase::Idle:
      break;
  }
}

// [SECTION] what is on screen

void Bot::Look() {
  const gd::Scene& scene = _engine.scene();
  if (_sight.version == scene.version()) return;
  _sight.version = scene.version();
  _sight.character = scene.FindObjectOfType<game::PlayerCharacter>(true);
  _sight.raceView = scene.FindObjectOfType<game::RaceMenuView>(true);
  _sight.pools = scene.FindObjectOfType<game::LevelPoolManager>(true);
  _sight.rings = scene.FindObjectsOfType<game::CarSelector>(true);
  for (auto& [name, objects] : _sight.buttons) objects = scene.FindAllIncludingInactive(name);
}

gd::Selectable* Bot::Button(std::string_view name) {
  auto entry = std::find_if(_sight.buttons.begin(), _sight.buttons.end(), [&](auto& b) { return b.first == name; });
  if (entry == _sight.buttons.end())
    entry = _sight.buttons.emplace(_sight.buttons.end(), name, _engine.scene().FindAllIncludingInactive(name));
  for (gd::GameObject* object : entry->second) {
    if (!object->activeInHierarchy()) continue;
    gd::Selectable* button = object->GetComponent<gd::Selectable>();
    return Active(button);
  }
  return nullptr;
}

// [SECTION] taps

bool Bot::CentreOf(const gd::Selectable* button, gd::Vector2& centre) {
  const gd::RectTransform* rect = button ? button->GetComponent<gd::RectTransform>() : nullptr;
  if (!rect) return false;
  centre = rect->screenRect().center();
  return true;
}

bool Bot::ButtonTappable(std::string_view name) {
  const gd::Selectable* button = Button(name);
  gd::Vector2 centre;
  if (!button || !button->interactable || !CentreOf(button, centre)) return false;
  // Only what is on screen (not still sliding in) and not covered by something else (the loading screen, a
  // closing cover) takes the tap.
  const gd::Input& input = _engine.input();
  if (centre.x < 0 || centre.y < 0 || centre.x > input.screenWidth() || centre.y > input.screenHeight()) return false;
  return gd::EventSystem::HitTest(_engine.scene(), centre) == button;
}

bool Bot::TapButton(std::string_view name, bool guardRepeat) {
  gd::Vector2 centre;
  if (_tapHeld || !CentreOf(Button(name), centre)) return false;
  // A button that was just tapped may take a moment to go away: one tap is enough.
  const double now = _engine.time().unscaledTime;
  if (guardRepeat && name == _lastTap && now - _lastTapTime < kTapRepeat) return false;
  _lastTap = name;
  _lastTapTime = now;
  if (_hand && _hand->onePointer()) LiftFinger();
  if (_options.human.on) centre = centre + AimError();  // the thumb lands near where it aims; a miss taps nothing
  Down(kTapFinger, centre);
  _tapDownAt = now;
  _tapAt = centre;
  _tapHeld = true;
  ++_taps;
  _seenWhat = -1;  // the next thing on screen is new again
  return true;
}

bool Bot::Reacted(int what) {
  const double now = _engine.time().unscaledTime;
  if (what != _seenWhat) {
    _seenWhat = what;
    _seenSince = now;
    // At full skill at once; at none, between 0.3 and 1 s. A thumb: its own reaction time.
    _reaction = _options.human.on ? HumanReaction() : (1.0 - _options.skill) * (0.3 + 0.7 * Random01());
  }
  return now - _seenSince >= _reaction - 1e-9;
}

// [SECTION] the run

void Bot::Steer(game::PlayerCharacter& character) {
  const double now = _engine.time().unscaledTime;
  if (_options.human.on) {
    if (now >= _nextLaneDecision) {
      // A thumb looks, decides, and acts on it a latency later, settling a little off the lane it wanted.
      if (Draw(kAttentionStream) >= (1.0f - HumanSkill()) * 0.6f) {
        _aimedLane = ChooseLane(character);
        _pendingLanes.emplace_back(now, _aimedLane + Gauss(kSteerStream) * _options.human.steerErrorUnits);
      }
      _nextLaneDecision = now + 0.15 + (1.0 - HumanSkill()) * 0.35;
    }
    while (!_pendingLanes.empty() && _pendingLanes.front().first <= now - _options.human.steerLatency + 1e-9) {
      _laneTarget = _pendingLanes.front().second;
      _pendingLanes.erase(_pendingLanes.begin());
    }
  } else if (now >= _nextLaneDecision) {
    // A careless player now and then keeps going where it was going.
    _distracted = Random01() < (1.0f - _options.skill) * 0.6f;
    if (!_distracted) _laneTarget = ChooseLane(character);
    _nextLaneDecision = now + 0.1 + (1.0 - _options.skill) * 0.5;
  }
  const float x = character.transform()->position().x;
  // The last frame's length stands for this one's, which is not known before the frame.
  const float last = _engine.time().unscaledDeltaTime;
  const float sixtieths = last > 0 ? last * 60 : 1;
  const float step = std::clamp((_laneTarget - x) * kFingerGain, -kMaxFingerStep, kMaxFingerStep) * sixtieths;
  if (!_fingerDown) {
    if (!_fingerLiftedThisFrame) FingerTo({540, kSteerY});
    return;
  }
  float next = _finger.x + (std::fabs(step) < 0.5f ? 0.0f : step);
  if (next < kFingerMinX || next > kFingerMaxX) {  // out of room: lift and put the finger down again mid-screen
    LiftFinger();
    return;
  }
  FingerTo({next, kSteerY});
}

float Bot::ChooseLane(game::PlayerCharacter& character) {
  const gd::Vector3 p = character.transform()->position();
  const float runnerHalf = HalfWidth(*character.gameObject(), 0.4f);
  const float lookAhead = 10 + 25 * HumanSkill();
  const int balance = game::LevelData::Instance().Balance();

  std::vector<LaneItem>& items = _laneItems;
  items.clear();
  if (game::LevelPoolManager* pools = _sight.pools) {
    for (game::CollectibleBase* c : pools->collectibleBases()) {
      if (!c->Active() || !c->isActiveAndEnabled()) continue;
      const auto* collider = c->gameObject()->GetComponent<gd::BoxCollider>();
      if (!collider || !collider->enabled() || !collider->isTrigger()) continue;
      const gd::Vector3 at = c->transform()->position();
      if (at.z < p.z - 0.3f || at.z > p.z + lookAhead) continue;
      float weight = 1;
      if (c->CollectibleType() == game::CollectibleType::REDUCTIVE) weight = -3;
      if (c->CollectibleType() == game::CollectibleType::KEY) {
        if (_options.human.on && IgnoresKey(at)) continue;
        weight = 12;
      }
      items.push_back({at.x, HalfWidth(*c->gameObject(), 0.45f), at.z, weight});
    }
    for (game::Gate* g : pools->gates()) {
      if (!g->Active() || !g->isActiveAndEnabled()) continue;
      const auto* collider = g->gameObject()->GetComponent<gd::BoxCollider>();
      if (!collider || !collider->isTrigger()) continue;  // sold
      const gd::Vector3 at = g->transform()->position();
      if (at.z < p.z - 0.3f || at.z > p.z + lookAhead) continue;
      const bool affordable = g->Price() <= static_cast<float>(balance);
      const float weight = !affordable ? -40.0f : g->Value() > 0 ? 6.0f : -2.0f;
      items.push_back({at.x, HalfWidth(*g->gameObject(), 0.8f), at.z, weight});
    }
  }

  const float limit = game::CharacterMovementController::kBandLimit;
  const float current = _options.human.on ? _aimedLane : _laneTarget;
  float best = current, bestScore = -1e9f, currentScore = -1e9f;
  for (float x = -limit; x <= limit + 1e-3f; x += kLaneStep) {
    float score = -0.05f * std::fabs(x - p.x);
    for (const LaneItem& item : items) {
      // Nearer things count more; what is already close can only be reached if the lane is close too.
      const float dz = std::max(item.z - p.z, 0.0f);
      const float reach = 0.5f + dz * 0.6f;
      if (std::fabs(x - p.x) > reach && item.weight > 0) continue;
      // Something to avoid is given a wide berth; something to take must be well inside the lane.
      const float margin = item.weight < 0 ? 0.35f : -0.05f;
      if (std::fabs(x - item.x) < item.half + runnerHalf + margin) score += item.weight / (1 + dz / 8);
    }
    if (std::fabs(x - current) < kLaneStep * 0.5f) currentScore = score;
    if (score > bestScore + 1e-4f) {
      bestScore = score;
      best = x;
    }
  }
  // Keep the lane unless another is clearly better, so the runner does not wobble between equals.
  return bestScore > currentScore + 0.3f ? best : current;
}

// [SECTION] the result platform

void Bot::Walk(game::PlayerCharacter& character) {
  const game::LevelGenerationData* level = game::LevelData::Instance().CurrentLevelGenerationData;
  if (!level) return;
  // The strongest car the keys buy.
  gd::Vector3 target;
  bool found = false;
  float bestPower = -1e30f;
  const int keys = game::PlayerData::Instance().keyCount;
  for (game::CarSelector* ring : _sight.rings) {
    if (!ring->isActiveAndEnabled()) continue;
    if (ring->id < 0 || ring->id >= static_cast<int>(level->selectableCarsInLevel.size())) continue;
    const game::CarSelection& car = level->selectableCarsInLevel[static_cast<std::size_t>(ring->id)];
    if (ring->requiredKeyCount > keys) continue;
    // A careless player settles for the first car it can have.
    const bool settles = _options.human.on ? _settlesForAnyCar : _options.skill < 0.5f && Random01() < 0.5f;
    const float power = settles ? 0.0f : car.CalculatePower();
    if (found && power <= bestPower) continue;
    found = true;
    bestPower = power;
    const auto* collider = ring->gameObject()->GetComponent<gd::BoxCollider>();
    target = collider ? collider->bounds().center() : ring->transform()->position();
    _targetRing = ring->id;
  }
  if (!found || !Reacted(kRing)) return;

  const gd::Vector3 p = character.transform()->position();
  gd::Vector2 toward{target.x - p.x, target.z - p.z};
  const float distance = toward.Magnitude();
  if (distance < kArrived) {  // standing in the ring: let go and wait for the choice
    LiftFinger();
    return;
  }
  if (!_fingerDown) {
    if (!_fingerLiftedThisFrame) {
      _joystickCentre = {540, kSteerY};
      FingerTo(_joystickCentre);
    }
    return;
  }
  gd::Joystick* joystick = character.CharacterMovementController->onScreenJoystick();
  // The joystick's range in screen pixels, as a distance on the reference screen the finger moves on.
  const float screenScale = static_cast<float>(_engine.input().screenWidth()) / gd::Input::kDefaultScreenWidth;
  const float range =
      (joystick ? joystick->handleRange * _engine.input().CanvasScaleFor(*joystick->gameObject()) : 128) / screenScale;
  // Full deflection when far, slower close in so it does not walk past the ring's middle.
  const float deflection = std::min(1.0f, distance / 1.0f);
  FingerTo(_joystickCentre + toward * (deflection * range / distance));
}

// [SECTION] the race

void Bot::Race() {
  game::RaceMenuView* view = Active(_sight.raceView);
  if (!view) return;
  // The shift button and the gear-up button both shift up; whichever the screen offers.
  for (const char* shift : {"ShiftButton", "GearUpButton"}) {
    if (!ButtonTappable(shift)) continue;
    if (Reacted(kShift) && TapButton(shift, false)) ++_raceShifts;
    return;
  }
  // Nitrous in top gear, where nothing else can raise the speed any more.
  // The view's counters still hold the last race until this one's first shift, so count the own shifts too.
  if (view->shiftCount() > 0 && _raceShifts >= view->shiftCount() && view->currentGear() >= view->shiftCount() &&
      ButtonTappable("NitrousButton") && Reacted(kNitrous))
    TapButton("NitrousButton");
}

// [SECTION] the steering finger

void Bot::Down(int finger, gd::Vector2 at) {
  if (_hand)
    _hand->Down(finger, at);
  else
    _engine.input().PointerDown(finger, at);
}
void Bot::Move(int finger, gd::Vector2 at) {
  if (_hand)
    _hand->Move(finger, at);
  else
    _engine.input().PointerMove(finger, at);
}
void Bot::Up(int finger, gd::Vector2 at) {
  if (_hand)
    _hand->Up(finger, at);
  else
    _engine.input().PointerUp(finger, at);
}

gd::Vector2 Bot::ToScreen(gd::Vector2 reference) const {
  const gd::Input& input = _engine.input();
  // By the scale, so the headless screen's (1) leaves every position exactly as it is.
  const float sx = static_cast<float>(input.screenWidth()) / gd::Input::kDefaultScreenWidth;
  const float sy = static_cast<float>(input.screenHeight()) / gd::Input::kDefaultScreenHeight;
  return {reference.x * sx, reference.y * sy};
}

void Bot::FingerTo(gd::Vector2 position) {
  if (!_fingerDown) {
    Down(kSteerFinger, ToScreen(position));
    _fingerDown = true;
  } else if (position.x != _finger.x || position.y != _finger.y) {
    Move(kSteerFinger, ToScreen(position));
  }
  _finger = position;
}

void Bot::LiftFinger() {
  if (!_fingerDown) return;
  Up(kSteerFinger, ToScreen(_finger));
  _fingerDown = false;
  _fingerLiftedThisFrame = true;
}

}  // namespace app
