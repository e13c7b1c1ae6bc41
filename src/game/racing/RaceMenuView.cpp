#include "game/racing/RaceMenuView.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string_view>

#include "game/base/QuillExtensionMethods.h"
#include "game/racing/Car.h"
#include "game/racing/CarPaint.h"
#include "game/racing/RaceRecord.h"
#include "game/racing/ResultPlatformController.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "game/state/GameConfig.h"
#include "game/state/LevelData.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

// [SECTION] index: life cycle, in / out, buttons, shift state, shift bar, countdown, the race's record and
// progress, speed

namespace {

constexpr float kShortBarWidth = 50;
constexpr float kBarHeight = 25;
constexpr float kFullBarWidth = 400;

gd::TweenManager& Tweens() { return gd::CurrentTweens(); }

}  // namespace

gd::Tween RaceMenuView::Track(gd::Tween tween, const void* target) {
  TargetTweens* entry = nullptr;
  for (TargetTweens& e : _tweensOn)
    if (e.target == target) {
      entry = &e;
      break;
    }
  if (!entry)
    for (TargetTweens& e : _tweensOn)
      if (!e.target) {
        e.target = target;
        entry = &e;
        break;
      }
  if (!entry) {
    _tweensOnFull = true;
    return tween;
  }
  if (tween.target() != target) {  // a sequence that animates it inside: only KillAll finds those
    entry->overflow = true;
    return tween;
  }
  for (gd::Tween& t : entry->tweens)
    if (!t.IsActive()) {
      t = tween;
      return tween;
    }
  entry->overflow = true;
  return tween;
}

void RaceMenuView::StopTweensOn(const void* target) {
  if (!target) return;
  TargetTweens* entry = nullptr;
  for (TargetTweens& e : _tweensOn)
    if (e.target == target) entry = &e;
  if (_tweensOnFull || (entry && entry->overflow)) {
    Tweens().KillAll(target);
    if (!entry) return;
    entry->overflow = false;
    for (gd::Tween& t : entry->tweens) t = gd::Tween();
    return;
  }
  if (!entry) return;  // none was started on it
  for (gd::Tween& t : entry->tweens) {
    t.Kill();
    t = gd::Tween();
  }
}

// [SECTION] life cycle

namespace {
// A key press counts as a tap on the button only when a tap would: the button is shown and interactable.
bool PressWithKey(gd::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return false;
  button->onClick.Invoke();
  return true;
}
}  // namespace

void RaceMenuView::Update() {
  ShowIdleHint(_shiftOpenedAt >= 0 && Now() - _shiftOpenedAt >= kIdleHintAfter);
  const gd::Input& input = gd::CurrentInput();
  // The big shift button while it is usable, the gear-up button for the last shift, as a thumb would.
  if (input.GetActionDown(gd::InputAction::ShiftUp) && !PressWithKey(shiftButton)) PressWithKey(gearUpButton);
  if (input.GetActionDown(gd::InputAction::ShiftDown)) PressWithKey(gearDownButton);
  if (input.GetActionDown(gd::InputAction::Nitrous)) PressWithKey(nitrousButton);
}

namespace {
gd::Text* Caption(gd::Button* button) {
  for (gd::Transform* child : button->transform()->children())
    if (auto* caption = child->gameObject()->GetComponent<gd::Text>()) return caption;
  return nullptr;
}
}  // namespace

void RaceMenuView::Awake() {
  // The race's record and the coach's models get their room now: a car with more gears than the last one (a later
  // level's) would otherwise grow them in the frame its race starts, and again at the line.
  constexpr std::size_t kPressRoom = 64;
  RaceRecord::Current().Reserve(kGearRoom, kPressRoom);
  ReserveCoachRoom(kGearRoom);
  PlaceZoneBands();
  if (gd::Image* plate = shiftGradeText ? shiftGradeText->gameObject()->GetComponent<gd::Image>() : nullptr)
    _gradePlateAlpha = plate->alpha();
  if (gearUpButton) gearUpButtonOriginalScale = gearUpButton->transform()->localScale();
  if (auto* rect = gearUpButton ? gearUpButton->GetComponent<gd::RectTransform>() : nullptr)
    _gearUpSpot = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, rect->sizeDelta};
  if (gd::Text* caption = gearUpButton ? Caption(gearUpButton) : nullptr) _gearUpCaption = caption->text;
  // The buttons are bound here rather than in content: each has exactly one handler.
  if (shiftButton) shiftButton->onClick.AddListener([this] { GearUp(); });
  if (gearUpButton) gearUpButton->onClick.AddListener([this] { GearUp(); });
  if (gearDownButton) gearDownButton->onClick.AddListener([this] { GearDown(); });
  if (nitrousButton) nitrousButton->onClick.AddListener([this] { UseNitrous(); });
}

// The hooks stay with the view while it is out: the car keeps reporting until it stops, and the next race's In()
// enables the view again anyway.
void RaceMenuView::OnEnable() {
  OnShifting.Clear();
  OnShifting.Add(this, [this](bool available) { SetButton(available); });
  OnShiftDurationDetermined.Clear();
  OnShiftDurationDetermined.Add(this, [this](float width, float duration) { FillShiftBar(width, duration); });
  OnShiftCountDetermined.Clear();
  OnShiftCountDetermined.Add(this, [this](int count) { SetShiftCount(count); });
  OnSpeedChanged.Clear();
  OnSpeedChanged.Add(this, [this](int speed) { UpdateSpeedText(speed); });
}

void RaceMenuView::OnDestroy() {
  OnShifting.RemoveAll(this);
  OnShiftDurationDetermined.RemoveAll(this);
  OnShiftCountDetermined.RemoveAll(this);
  OnSpeedChanged.RemoveAll(this);
}

// [SECTION] in / out

void RaceMenuView::In() {
  gameObject()->SetActive(true);
  // A new race: the gear label counts from 0 again, not from where the last race ended.
  _currentGear = 0;
  _platform = gameObject()->scene().FindObjectOfType<ResultPlatformController>();
  RaceRecord::Current().Reset();
  _nitrousPressedAt = -1;
  PlaceProgressMarker(playerProgressMarker, 0);
  PlaceProgressMarker(opponentProgressMarker, 0);
  // Each car's dot in the car's paint (the chosen model is parked in the player's car by now).
  if (_platform) {
    PaintMarker(playerProgressMarker, _platform->playerCar);
    PaintMarker(opponentProgressMarker, _platform->opponentCar);
  }
  if (nitrousButton) nitrousButton->interactable = true;
  if (nitrousFill) {
    StopTweensOn(nitrousFill);  // a burn left over from the last race must not drain the new fill
    nitrousFill->SetFillAmount(1);
  }
  UpdateSpeedText(0);
  ResetShiftBar();
  _shiftOpenedAt = -1;
  _gearStartedAt = -1;
  _nitrousShown = true;  // so that the flame and the lines are put away whatever state they were left in
  ShowNitrous(false, 0);
  if (speedLines) (void)SpeedLines();  // found here, not in the burn's first frame
  _idleHintShown = true;  // so that the hint is put away whatever state it was left in
  ShowIdleHint(false);
  if (shiftGradeText) shiftGradeText->gameObject()->SetActive(false);
  if (nitrousButton) {
    gd::Transform& button = *nitrousButton->transform();
    // The last race's pulse may still run: two pulses on one scale would drift it.
    StopTweensOn(&button);
    button.SetLocalScale({1, 1, 1});
    Track(gd::Tweens::PunchScale(button, {0.25f, 0.25f, 0.25f}, 1, 1, 1).SetLoops(-1, gd::LoopType::Yoyo), &button);
  }
}

void RaceMenuView::Out() {
  RaceRecord& record = RaceRecord::Current();
  if (record.started && record.stoppedAt < 0) record.stoppedAt = Now() - record.startTime;
  ShowYouMarker(false);
  gameObject()->SetActive(false);
}

// [SECTION] buttons

void RaceMenuView::GearUp() {
  if (_shiftOpenedAt >= 0) ShowGrade(static_cast<float>(Now() - _shiftOpenedAt));
  _shiftOpenedAt = -1;
  _currentGear += 1;
  ResetShiftBar();
  RaceRecord& record = RaceRecord::Current();
  if (record.started) record.requests.push_back({static_cast<float>(Now() - record.startTime), true});
  Feedback("shift-clunk", GameConfig::Instance().vibrationShort);
  _reportedDuration = -1;
  QuillExtensionMethods::SafeInvoke(Car::OnGearUp);
  // The car reported the gear's glide while it took the press: the buttons are back when the coach says.
  _gearStartedAt = _reportedDuration >= 0 ? Now() : -1;
  _gearDueAfter = _reportedDuration >= 0 ? ButtonsBackAfter(_reportedDuration) : 0;
}

void RaceMenuView::GearDown() {
  _currentGear -= 1;
  _gearStartedAt = -1;  // the zone waits for the buttons to come back
  RaceRecord& record = RaceRecord::Current();
  if (record.started) record.requests.push_back({static_cast<float>(Now() - record.startTime), false});
  Feedback("shift-clunk", GameConfig::Instance().vibrationShort);
  QuillExtensionMethods::SafeInvoke(Car::OnGearDown);
}

void RaceMenuView::Feedback(const char* sound, long vibrationMs) {
  if (AudioManager* audio = AudioManager::Instance()) audio->Play(sound, true);
  VibrationManager::Vibrate(vibrationMs);
}

void RaceMenuView::UseNitrous() {
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_NITROUS_USED);
  RaceRecord& record = RaceRecord::Current();
  const Nitrous& burn = LevelData::Instance().CarNitrous;
  record.nitrous = {true, record.started ? static_cast<float>(Now() - record.startTime) : 0.0f, burn.factor,
                    burn.durationInSeconds};
  if (!record.started) _nitrousPressedAt = Now();
  Feedback("nitrous-whoosh", GameConfig::Instance().vibrationMiddle);
  if (nitrousButton) {
    gd::Transform& button = *nitrousButton->transform();
    StopTweensOn(&button);
    button.SetLocalScale({1, 1, 1});
    nitrousButton->interactable = false;
  }
  QuillExtensionMethods::SafeInvoke(Car::OnNitrous);
  if (!nitrousFill) return;
  gd::Image* fill = nitrousFill;
  Track(Tweens()
            .FromTo([fill](float v) { fill->SetFillAmount(v); }, 1.0f, 0.0f,
                    LevelData::Instance().CarNitrous.durationInSeconds)
            .SetTarget(fill),
        fill);
}

// [SECTION] shift state

void RaceMenuView::SetButton(bool isShiftingAvailable) {
  // Counted from the first moment an upshift is possible; a second opening (the race's counts arriving in the
  // same frame as the countdown's end) keeps it.
  const bool upshiftPossible = isShiftingAvailable && _currentGear <= _shiftCount;
  if (!upshiftPossible)
    _shiftOpenedAt = -1;
  else if (_shiftOpenedAt < 0)
    _shiftOpenedAt = Now();
  _shiftingAvailable = isShiftingAvailable;
  ChangeGearText(isShiftingAvailable);
  ChangeButtonSprite(isShiftingAvailable);
  ChangeButtonInteractable(isShiftingAvailable);
  ChangeButtonText(isShiftingAvailable);
}

void RaceMenuView::SetShiftCount(int count) {
  _shiftCount = count - 1;
  _currentGear = 0;
  // The countdown's end and the car's race event fall due in the same frame. When the countdown ran first, it
  // opened the buttons with the last race's counts (a second race could not shift at all); open them again.
  if (_shiftingAvailable) SetButton(true);
}

void RaceMenuView::ChangeButtonInteractable(bool isActive) {
  const int g = _currentGear;
  const int c = _shiftCount;
  const bool gearUpUsable = c >= g && isActive;
  if (gearUpButton) gearUpButton->interactable = gearUpUsable;
  if (gearDownButton) gearDownButton->interactable = g > 0 && isActive;
  if (shiftButton) shiftButton->interactable = g < c && isActive;
  PaintSecondary(gearUpButton);
  PaintSecondary(gearDownButton);
  PlaceGearUp(gearUpUsable && g >= c);
  if (!gearUpButton) return;
  gd::Transform& button = *gearUpButton->transform();
  // A grow still running when the button closes again would outlast the shrink and leave it large.
  StopTweensOn(&button);
  if (gearUpUsable)
    Track(gd::Tweens::Scale(button, gearUpButtonOriginalScale * 1.2f, 0.5f), &button);
  else
    Track(gd::Tweens::Scale(button, gearUpButtonOriginalScale, 0.15f), &button);
}

void RaceMenuView::PlaceGearUp(bool inShiftSpot) {
  if (!gearUpButton || !shiftButton) return;
  // Nothing to do while it stays in its own spot (most calls): looked at before its parts are.
  if (inShiftSpot == _gearUpInShiftSpot && !inShiftSpot) return;
  auto* rect = gearUpButton->GetComponent<gd::RectTransform>();
  auto* shiftRect = shiftButton->GetComponent<gd::RectTransform>();
  auto* image = gearUpButton->GetComponent<gd::Image>();
  gd::Text* caption = Caption(gearUpButton);
  if (!rect || !shiftRect || rect->transform()->parent() != shiftRect->transform()->parent()) return;
  _gearUpInShiftSpot = inShiftSpot;
  if (image) StopTweensOn(image);
  if (!inShiftSpot) {
    rect->anchorMin = _gearUpSpot.anchorMin, rect->anchorMax = _gearUpSpot.anchorMax, rect->pivot = _gearUpSpot.pivot;
    rect->anchoredPosition = _gearUpSpot.anchoredPosition, rect->sizeDelta = _gearUpSpot.sizeDelta;
    if (caption) caption->text = _gearUpCaption;
    shiftButton->gameObject()->SetActive(true);
    return;
  }
  // The big button, dark and idle in the top gear, steps aside so the tap reaches the stand-in.
  shiftButton->gameObject()->SetActive(false);
  rect->anchorMin = shiftRect->anchorMin, rect->anchorMax = shiftRect->anchorMax, rect->pivot = shiftRect->pivot;
  rect->anchoredPosition = shiftRect->anchoredPosition;
  // The button grows to 1.2 times its scale while usable: its size is the big button's once grown.
  rect->sizeDelta = shiftRect->sizeDelta * (1.0f / 1.2f);
  if (caption) {
    caption->text = "SHIFT NOW";
    caption->color = availableCaptionColor;
  }
  if (image) {
    image->color = availableShiftColor;
    const gd::Color bright = gd::Color::Lerp(availableShiftColor, gd::Color::White(), 0.35f);
    Track(Tweens()
              .To([image] { return image->color; }, [image](gd::Color c) { image->color = c; }, bright, 0.35f)
              .SetLoops(-1, gd::LoopType::Yoyo)
              .SetTarget(image),
          image);
  }
}

void RaceMenuView::ShowGrade(float lateBy) {
  if (!shiftGradeText) return;
  gd::Text* label = shiftGradeText;
  const std::string grade = ShiftGrade(lateBy);
  StopTweensOn(label);
  StopTweensOn(label->transform());
  label->text = grade;
  label->color = grade == "PERFECT" ? perfectColor : grade == "GOOD" ? goodColor : lateColor;
  label->gameObject()->SetActive(true);
  // Pops in, holds, and fades with its plate: gone before the next gear's shift can come.
  gd::Image* plate = label->gameObject()->GetComponent<gd::Image>();
  const float plateAlpha = plate ? _gradePlateAlpha : 0;
  if (plate) plate->SetAlpha(plateAlpha);
  label->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
  Track(gd::Tweens::Scale(*label->transform(), {1, 1, 1}, 0.15f), label->transform());
  _gradeFade = {label, plate, plateAlpha};
  Track(Tweens()
      .To([label] { return label->alpha(); },
          [this](float a) {
            _gradeFade.label->SetAlpha(a);
            if (_gradeFade.plate) _gradeFade.plate->SetAlpha(_gradeFade.plateAlpha * a);
          },
          0.0f, 0.4f)
      .SetDelay(0.5f)
      .SetTarget(label)
      .OnComplete([label] { label->gameObject()->SetActive(false); }), label);
}

void RaceMenuView::ShowIdleHint(bool shown) {
  if (!idleHintText || shown == _idleHintShown) return;
  _idleHintShown = shown;
  gd::Text* label = idleHintText;
  StopTweensOn(label->transform());
  label->gameObject()->SetActive(shown);
  label->transform()->SetLocalScale({1, 1, 1});
  if (shown)
    Track(gd::Tweens::Scale(*label->transform(), {1.12f, 1.12f, 1.12f}, 0.4f)
              .SetLoops(-1, gd::LoopType::Yoyo)
              .SetTarget(label->transform()),
          label->transform());
}

// The secondary buttons draw no disabled look of their own: the view dims the fill and the caption.
void RaceMenuView::PaintSecondary(gd::Button* button) {
  if (!button) return;
  const bool usable = button->interactable;
  const gd::Color fill = usable ? secondaryColor : secondaryDisabledColor;
  const gd::Color text = usable ? secondaryCaptionColor : secondaryDisabledCaptionColor;
  if (const Painted* p = PaintedParts(button)) {
    if (p->image) p->image->color = fill;
    for (std::size_t i = 0; i < p->childCount; ++i)
      if (p->captions[i]) p->captions[i]->color = text;
    return;
  }
  if (auto* image = button->gameObject()->GetComponent<gd::Image>()) image->color = fill;
  for (gd::Transform* child : button->transform()->children())
    if (auto* caption = child->gameObject()->GetComponent<gd::Text>()) caption->color = text;
}

// Kept while the scene makes and destroys nothing and the button keeps its children: only then can what
// GetComponent finds on them change.
const RaceMenuView::Painted* RaceMenuView::PaintedParts(gd::Button* button) {
  const std::vector<gd::Transform*>& children = button->transform()->children();
  if (children.size() > Painted{}.captions.size()) return nullptr;
  const std::uint64_t version = gameObject()->scene().version();
  Painted* slot = &_painted[0];
  for (Painted& p : _painted)
    if (p.button == button) slot = &p;
  if (slot->button != button) slot = &_painted[button == gearDownButton ? 1 : 0];
  Painted& p = *slot;
  bool same = p.button == button && p.version == version && p.childCount == children.size();
  for (std::size_t i = 0; same && i < children.size(); ++i) same = p.children[i] == children[i];
  if (same) return &p;
  p.button = button;
  p.version = version;
  p.childCount = children.size();
  p.image = button->gameObject()->GetComponent<gd::Image>();
  for (std::size_t i = 0; i < children.size(); ++i) {
    p.children[i] = children[i];
    p.captions[i] = children[i]->gameObject()->GetComponent<gd::Text>();
  }
  return &p;
}

void RaceMenuView::ChangeButtonSprite(bool isActive) {
  if (!buttonImage) return;
  buttonImage->sprite = isActive ? availableShiftSprite : notAvailableShiftSprite;
  // Bright only while a tap would shift: in the top gear the button rests dark (only gear-down is left).
  buttonImage->color = isActive && _currentGear < _shiftCount ? availableShiftColor : notAvailableShiftColor;
}

void RaceMenuView::ChangeButtonText(bool isActive) {
  if (!shiftText) return;
  const bool shiftNow = _currentGear < _shiftCount && isActive;
  shiftText->text = shiftNow ? "SHIFT NOW" : "GET READY";
  // The caption follows the fill the sprite change just set.
  shiftText->color = shiftNow ? availableCaptionColor : notAvailableCaptionColor;
}

void RaceMenuView::ChangeGearText(bool shiftAvailable) {
  if (!currentShiftText) return;
  gd::Text* label = currentShiftText;
  const bool shiftNow = shiftAvailable && _currentGear < _shiftCount;
  if (gearCaption) gearCaption->gameObject()->SetActive(!shiftNow);
  if (gaugePlate) gaugePlate->color = shiftNow ? gaugeShiftNowColor : gaugeColor;
  if (currentSpeedText) currentSpeedText->color = shiftNow ? shiftNowColor : gd::Color::White();  // on the plate too
  StopTweensOn(label);
  StopTweensOn(label->transform());  // one pulse at a time, should the buttons be opened twice
  label->transform()->SetLocalScale({1, 1, 1});
  label->SetAlpha(1);
  if (shiftNow) {
    // Dark on the lit plate, full strength: it pulses in size rather than fading, so it never goes dim.
    label->text = "SHIFT NOW";
    label->color = shiftNowColor;
    Track(gd::Tweens::Scale(*label->transform(), {1.08f, 1.08f, 1.08f}, 0.3f)
              .SetLoops(-1, gd::LoopType::Yoyo)
              .SetTarget(label->transform()),
          label->transform());
  } else {
    label->text = GearLabel(_currentGear);
    label->color = gd::Color::White();
  }
}

std::string RaceMenuView::GearLabel(int gear) {
  const int n = std::abs(gear);
  const char* suffix = "TH";
  if (n % 100 < 11 || n % 100 > 13) {
    switch (n % 10) {
      case 1:
        suffix = "ST";
        break;
      case 2:
        suffix = "ND";
        break;
      case 3:
        suffix = "RD";
        break;
      default:
        break;
    }
  }
  return std::to_string(gear) + suffix;
}

// [SECTION] shift bar

void RaceMenuView::ResetShiftBar() {
  if (shiftFill) {
    StopTweensOn(shiftFill);
    gd::RectTransform* bar = shiftFill;
    Track(Tweens()
              .To([bar] { return bar->sizeDelta; }, [bar](gd::Vector2 s) { bar->sizeDelta = s; },
                  gd::Vector2{kShortBarWidth, kBarHeight}, 0.05f)
              .SetTarget(bar),
          bar);
  }
  if (shiftFillImage) {
    StopTweensOn(shiftFillImage);
    gd::Image* image = shiftFillImage;
    Track(Tweens()
              .To([image] { return image->color; }, [image](gd::Color c) { image->color = c; }, badShiftColor, 0.025f)
              .SetTarget(image),
          image);
  }
}

void RaceMenuView::FillShiftBar(float targetWidth, float duration) {
  _reportedDuration = duration;
  const gd::Color color = targetWidth < kFullBarWidth ? badShiftColor : goodShiftColor;
  const float d = duration + 0.5f;
  if (shiftFill) {
    gd::RectTransform* bar = shiftFill;
    Track(Tweens()
              .To([bar] { return bar->sizeDelta; }, [bar](gd::Vector2 s) { bar->sizeDelta = s; },
                  gd::Vector2{targetWidth, kBarHeight}, d)
              .SetTarget(bar),
          bar);
  }
  if (shiftFillImage) {
    gd::Image* image = shiftFillImage;
    Track(Tweens()
              .To([image] { return image->color; }, [image](gd::Color c) { image->color = c; }, color, d)
              .SetTarget(image),
          image);
  }
}

// [SECTION] shift zone

float RaceMenuView::ShiftZonePosition(float accelerated, float lateBy, float zoneStart) {
  if (lateBy < 0) return std::min(zoneStart * std::clamp(accelerated, 0.0f, 1.0f), zoneStart * 0.995f);
  return zoneStart + (1 - zoneStart) * std::min(lateBy / kShiftZoneSpan, 1.0f);
}

// The bands stand where ShiftZonePosition puts the coach's grades, so the needle is in PERFECT exactly while a shift
// would be graded so.
void RaceMenuView::PlaceZoneBands() {
  const float edges[] = {ShiftZonePosition(0, 0, shiftZoneStart),
                         ShiftZonePosition(0, kPerfectShiftWithin, shiftZoneStart),
                         ShiftZonePosition(0, kGoodShiftWithin, shiftZoneStart), 1};
  gd::Image* bands[] = {perfectBand, goodBand, lateBand};
  for (int i = 0; i < 3; ++i) {
    auto* rect = bands[i] ? bands[i]->GetComponent<gd::RectTransform>() : nullptr;
    if (!rect) continue;
    rect->anchorMin.x = edges[i];
    rect->anchorMax.x = edges[i + 1];
  }
  if (auto* rect = shiftZoneFill ? shiftZoneFill->GetComponent<gd::RectTransform>() : nullptr)
    rect->anchorMax.x = shiftZoneStart;
}

void RaceMenuView::UpdateShiftZone() {
  if (!shiftZoneNeedle) return;
  const double now = Now();
  const bool topGear = _currentGear > _shiftCount && _shiftCount > 0;
  float accelerated = 0, lateBy = -1;
  if (_shiftOpenedAt >= 0)
    lateBy = static_cast<float>(now - _shiftOpenedAt);
  else if (_gearStartedAt >= 0)
    accelerated = _gearDueAfter > 0 ? static_cast<float>((now - _gearStartedAt) / _gearDueAfter) : 1.0f;
  const float at = topGear ? shiftZoneStart : ShiftZonePosition(accelerated, lateBy, shiftZoneStart);
  shiftZoneNeedle->anchorMin.x = shiftZoneNeedle->anchorMax.x = at;
  shiftZoneNeedle->gameObject()->SetActive(!topGear);
  if (shiftZoneFill) shiftZoneFill->SetFillAmount(topGear ? 1 : std::min(at / shiftZoneStart, 1.0f));
  // The band the needle is in lights up; the others stay dim but visible, so the zone reads before it comes.
  const char* grade = lateBy >= 0 && !topGear ? ShiftGrade(lateBy) : "";
  const std::pair<gd::Image*, const char*> bands[] = {
      {perfectBand, "PERFECT"}, {goodBand, "GOOD"}, {lateBand, "LATE"}};
  for (auto [band, name] : bands)
    if (band) band->SetAlpha(std::string_view(grade) == name ? 1.0f : 0.4f);
}

// [SECTION] nitrous look

void RaceMenuView::UpdateNitrousLook() {
  const CarBase* car = _platform ? _platform->playerCar : nullptr;
  const auto* motion = car ? car->gameObject()->GetComponent<CarBehaviourController>() : nullptr;
  const float factor = LevelData::Instance().CarNitrous.factor;
  const float power = motion ? motion->NitrousPower() : 1;
  const float strength = factor > 1 ? std::clamp((power - 1) / (factor - 1), 0.0f, 1.0f) : 0;
  ShowNitrous(strength > 0.01f && RaceRecord::Current().started, strength);
}

gd::Transform* RaceMenuView::Flame(bool make) {
  if (!_platform || !_platform->playerCar || nitrousFlame.empty()) return nullptr;
  gd::Transform& car = *_platform->playerCar->transform();
  if (gd::Transform* flame = car.Find(nitrousFlame)) return flame;
  if (!make) return nullptr;
  // The flame is the race's own look, made on the player's car the first time it burns: a tongue lying back from
  // the exhaust (seen from the chase camera above) and a glow facing the camera.
  gd::Scene& scene = gameObject()->scene();
  gd::GameObject* flame = scene.CreateObject(nitrousFlame, &car);
  flame->transform().SetLocalPosition(nitrousFlameAt);
  auto addQuad = [&](const char* name, gd::Vector3 euler, gd::Vector2 size, gd::Vector3 at) {
    gd::GameObject* quad = scene.CreateObject(name, &flame->transform());
    quad->transform().SetLocalPosition(at);
    quad->transform().SetLocalRotation(gd::Quaternion::Euler(euler.x, euler.y, euler.z));
    auto* sprite = quad->AddComponent<gd::SpriteRenderer>();
    sprite->sprite = nitrousFlameSprite;
    sprite->size = size;
    sprite->sortingOrder = 5;
  };
  addQuad("Tongue", {90, 0, 180}, {1.4f, 3.6f}, {0, 0, -1.8f});
  addQuad("Glow", {0, 0, 0}, {1.6f, 2.0f}, {0, 0.2f, 0});
  return &flame->transform();
}

void RaceMenuView::ShowNitrous(bool shown, float strength) {
  if (shown != _nitrousShown) {
    _nitrousShown = shown;
    if (speedLines) speedLines->gameObject()->SetActive(shown);
    if (gd::Transform* flame = Flame(shown)) flame->gameObject()->SetActive(shown);
  }
  if (!shown) return;
  const double now = Now();
  // The flame flickers and grows with the burn.
  if (gd::Transform* flame = Flame(false)) {
    const float flicker = 0.85f + 0.15f * static_cast<float>(std::sin(now * 47.0) * std::sin(now * 29.0 + 1.3));
    const float s = (0.5f + 0.5f * strength) * flicker;
    flame->SetLocalScale({s, s, s * (0.9f + 0.2f * static_cast<float>(std::sin(now * 61.0)))});
  }
  // The lines stream down the screen's sides, each on a phase of its own.
  if (!speedLines) return;
  const float height = speedLines->rect().height;
  const SpeedLineParts& parts = SpeedLines();
  int i = 0;
  for (std::size_t k = 0; k < parts.count; ++k) {
    gd::RectTransform* line = parts.lines[k];
    if (!line) continue;
    const auto phase = static_cast<float>(std::fmod(now * kSpeedLineRate + i * 0.37, 1.0));
    line->anchoredPosition.y = height * (0.5f - phase) * 1.3f;
    if (gd::Image* image = parts.images[k]) image->SetAlpha(strength * std::sin(phase * 3.14159265f));
    ++i;
  }
}

// Each frame of a burn moves every line: their parts are found again only when the scene made or destroyed
// something or the lines' parent holds other children.
const RaceMenuView::SpeedLineParts& RaceMenuView::SpeedLines() {
  SpeedLineParts& p = _speedLineParts;
  const std::vector<gd::Transform*>& children = speedLines->transform()->children();
  const std::uint64_t version = gameObject()->scene().version();
  bool same = p.of == speedLines && p.version == version && p.children.size() == children.size();
  for (std::size_t k = 0; same && k < children.size(); ++k) same = p.children[k] == children[k];
  if (same) return p;
  p.of = speedLines;
  p.version = version;
  p.children.assign(children.begin(), children.end());
  p.lines.resize(children.size());
  p.images.resize(children.size());
  p.count = children.size();
  for (std::size_t k = 0; k < children.size(); ++k) {
    p.lines[k] = children[k]->gameObject()->GetComponent<gd::RectTransform>();
    p.images[k] = p.lines[k] ? p.lines[k]->gameObject()->GetComponent<gd::Image>() : nullptr;
  }
  return p;
}

// [SECTION] countdown

void RaceMenuView::StartCountDown(int startTime, float interval) {
  if (!gameObject()->activeInHierarchy()) {
    gd::Log::Error("RaceMenuView: StartCountDown while the race controls are out; call In() first");
    return;
  }
  StartRoutine(CountDown(startTime, interval));
}

gd::Routine RaceMenuView::CountDown(int startTime, float interval) {
  if (countDownText) {
    countDownText->transform()->SetLocalScale({0, 0, 0});
    countDownText->gameObject()->SetActive(true);
  }
  SetButton(false);
  ShowYouMarker(true);
  // The first shift is due at the start signal.
  _gearStartedAt = Now();
  _gearDueAfter = static_cast<float>(startTime) * interval;
  for (int t = startTime; t > 0; --t) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("countdown-beep", true);
    if (countDownText) {
      countDownText->text = std::to_string(t);
      countDownText->gameObject()->SetActive(true);
      Track(gd::Tweens::Scale(*countDownText->transform(), {1, 1, 1}, interval * 0.25f), countDownText->transform());
    }
    co_await gd::WaitForSeconds{interval};
    if (countDownText) {
      countDownText->gameObject()->SetActive(false);
      StopTweensOn(countDownText->transform());  // with a very short interval the pop may still run
      countDownText->transform()->SetLocalScale({0, 0, 0});
    }
  }
  ShowYouMarker(false);
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("countdown-go", true);
  StartSignal();
  SetButton(true);
}

// [SECTION] the race's record and progress

namespace {

float FrontOf(const CarBase* car) {
  if (!car) return 0;
  if (auto* box = car->gameObject()->GetComponent<gd::BoxCollider>()) return box->bounds().max.z;
  return car->transform()->position().z;
}

// The finish trigger counts a car from the moment its box touches the trigger's near face.
float LineOf(const ResultPlatformController* platform) {
  if (!platform || !platform->finishTrigger) return 0;
  return platform->finishTrigger->bounds().min.z;
}

// Into the record's own lists, which keep their room from the last race.
void CopyTables(const CarBase* car, GearTables& tables) {
  tables.speeds.clear();
  tables.times.clear();
  if (!car) return;
  tables.speeds.assign(car->carComponents.speedByGear.begin(), car->carComponents.speedByGear.end());
  tables.times.assign(car->carComponents.gearTransmissionTimes.begin(), car->carComponents.gearTransmissionTimes.end());
}

}  // namespace

double RaceMenuView::Now() const { return gd::CurrentTime().time; }

float RaceMenuView::Progress(float startFront, float front, float line) {
  const float length = line - startFront;
  if (!(length > 0)) return 0;
  return std::clamp((front - startFront) / length, 0.0f, 1.0f);
}

void RaceMenuView::ShowYouMarker(bool shown) {
  if (!_platform || !_platform->playerCar || youMarker.empty()) return;
  if (gd::Transform* marker = _platform->playerCar->transform()->Find(youMarker))
    marker->gameObject()->SetActive(shown);
}

// The moment the countdown ends: what the coach needs to know about the two cars, from where they stand now.
void RaceMenuView::StartSignal() {
  RaceRecord& record = RaceRecord::Current();
  record.started = true;
  record.startTime = Now();
  if (record.nitrous.used && _nitrousPressedAt >= 0)
    record.nitrous.at = static_cast<float>(_nitrousPressedAt - record.startTime);
  if (!_platform) return;
  const CarBase* player = _platform->playerCar;
  const CarBase* opponent = _platform->opponentCar;
  const float line = LineOf(_platform);
  CopyTables(player, record.player);
  CopyTables(opponent, record.opponent);
  _playerLane = {FrontOf(player), FrontOf(player), record.startTime};
  _opponentLane = {FrontOf(opponent), FrontOf(opponent), record.startTime};
  record.playerDistance = line - _playerLane.startFront;
  record.opponentDistance = line - _opponentLane.startFront;
  record.asDriven.Reset(record.player, std::numeric_limits<float>::infinity(), record.playerDistance);
  record.onTime.Reset(record.player, 0, record.playerDistance);
}

// A car's crossing, placed between the two steps it fell between.
void RaceMenuView::FixedUpdate() {
  RaceRecord& record = RaceRecord::Current();
  if (!record.started || record.stoppedAt >= 0 || !_platform) return;
  const float line = LineOf(_platform);
  const double now = gd::CurrentTime().fixedTime;
  auto follow = [&](Lane& lane, const CarBase* car, float& crossedAt) {
    const float front = FrontOf(car);
    if (crossedAt < 0 && front >= line) {
      const float covered = front - lane.lastFront;
      const double share = covered > 0 ? (line - lane.lastFront) / covered : 1.0;
      crossedAt = static_cast<float>(lane.lastTime + (now - lane.lastTime) * share - record.startTime);
    }
    lane.lastFront = front;
    lane.lastTime = now;
  };
  follow(_playerLane, _platform->playerCar, record.playerTime);
  follow(_opponentLane, _platform->opponentCar, record.opponentTime);
  // The coach's models keep a little behind the race, so every press and the nitrous are in before they pass
  // its moment; the end screen then finishes only the last steps.
  constexpr double kCoachLag = 0.25;
  const auto until = static_cast<float>(now - record.startTime - kCoachLag);
  record.asDriven.AdvanceTo(until, record.requests, record.nitrous);
  record.onTime.AdvanceTo(until, {}, record.nitrous);
}

void RaceMenuView::LateUpdate() {
  UpdateShiftZone();
  UpdateNitrousLook();
  if (!RaceRecord::Current().started || !_platform) return;
  const float line = LineOf(_platform);
  PlaceProgressMarker(playerProgressMarker, Progress(_playerLane.startFront, FrontOf(_platform->playerCar), line));
  PlaceProgressMarker(opponentProgressMarker,
                      Progress(_opponentLane.startFront, FrontOf(_platform->opponentCar), line));
}

void RaceMenuView::PaintMarker(gd::RectTransform* marker, const CarBase* car) {
  if (!marker || !car) return;
  if (auto* dot = marker->gameObject()->GetComponent<gd::Image>()) dot->color = BodyPaint(*car->transform());
}

void RaceMenuView::PlaceProgressMarker(gd::RectTransform* marker, float progress) {
  if (!marker || !progressBar) return;
  marker->anchoredPosition.x = progress * progressBar->sizeDelta.x;
}

// [SECTION] speed

void RaceMenuView::UpdateSpeedText(int speed) {
  if (currentSpeedText) currentSpeedText->text = std::to_string(speed) + " KMH";
}

}  // namespace game
