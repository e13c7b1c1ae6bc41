#include "game/racing/RaceMenuView.h"

#include <cstdlib>

#include "game/core/QuillExtensionMethods.h"
#include "game/racing/Car.h"
#include "game/services/AnalyticEventManager.h"
#include "game/state/LevelData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

// [SECTION] index: life cycle, in / out, buttons, shift state, shift bar, countdown, speed

namespace {

constexpr gd::Color kShiftNowColor{48.0f / 255, 203.0f / 255, 113.0f / 255, 1};
constexpr float kShortBarWidth = 50;
constexpr float kBarHeight = 25;
constexpr float kFullBarWidth = 400;

gd::TweenManager& Tweens() { return gd::Engine::Current().tweens(); }

}  // namespace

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
  const gd::Input& input = gd::Engine::Current().input();
  // The big shift button while it is usable, the gear-up button for the last shift, as a thumb would.
  if (input.GetActionDown(gd::InputAction::ShiftUp) && !PressWithKey(shiftButton)) PressWithKey(gearUpButton);
  if (input.GetActionDown(gd::InputAction::ShiftDown)) PressWithKey(gearDownButton);
  if (input.GetActionDown(gd::InputAction::Nitrous)) PressWithKey(nitrousButton);
}

void RaceMenuView::Awake() {
  if (gearUpButton) gearUpButtonOriginalScale = gearUpButton->transform()->localScale();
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
  if (nitrousButton) nitrousButton->interactable = true;
  if (nitrousFill) {
    Tweens().KillAll(nitrousFill);  // a burn left over from the last race must not drain the new fill
    nitrousFill->SetFillAmount(1);
  }
  UpdateSpeedText(0);
  ResetShiftBar();
  if (nitrousButton) {
    gd::Transform& button = *nitrousButton->transform();
    // The last race's pulse may still run: two pulses on one scale would drift it.
    Tweens().KillAll(&button);
    button.SetLocalScale({1, 1, 1});
    gd::Tweens::PunchScale(button, {0.25f, 0.25f, 0.25f}, 1, 1, 1).SetLoops(-1, gd::LoopType::Yoyo);
  }
}

void RaceMenuView::Out() { gameObject()->SetActive(false); }

// [SECTION] buttons

void RaceMenuView::GearUp() {
  _currentGear += 1;
  ResetShiftBar();
  QuillExtensionMethods::SafeInvoke(Car::OnGearUp);
}

void RaceMenuView::GearDown() {
  _currentGear -= 1;
  QuillExtensionMethods::SafeInvoke(Car::OnGearDown);
}

void RaceMenuView::UseNitrous() {
  AnalyticEventManager::Instance().InvokeEvent(AnalyticEventType::ON_NITROUS_USED);
  if (nitrousButton) {
    gd::Transform& button = *nitrousButton->transform();
    Tweens().KillAll(&button);
    button.SetLocalScale({1, 1, 1});
    nitrousButton->interactable = false;
  }
  QuillExtensionMethods::SafeInvoke(Car::OnNitrous);
  if (!nitrousFill) return;
  gd::Image* fill = nitrousFill;
  Tweens()
      .FromTo([fill](float v) { fill->SetFillAmount(v); }, 1.0f, 0.0f,
              LevelData::Instance().CarNitrous.durationInSeconds)
      .SetTarget(fill);
}

// [SECTION] shift state

void RaceMenuView::SetButton(bool isShiftingAvailable) {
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
  if (!gearUpButton) return;
  gd::Transform& button = *gearUpButton->transform();
  // A grow still running when the button closes again would outlast the shrink and leave it large.
  Tweens().KillAll(&button);
  if (gearUpUsable)
    gd::Tweens::Scale(button, gearUpButtonOriginalScale * 1.2f, 0.5f);
  else
    gd::Tweens::Scale(button, gearUpButtonOriginalScale, 0.15f);
}

void RaceMenuView::ChangeButtonSprite(bool isActive) {
  if (buttonImage) buttonImage->sprite = isActive ? availableShiftSprite : notAvailableShiftSprite;
}

void RaceMenuView::ChangeButtonText(bool isActive) {
  if (shiftText) shiftText->text = _currentGear < _shiftCount && isActive ? "SHIFT NOW" : "GET READY";
}

void RaceMenuView::ChangeGearText(bool shiftAvailable) {
  if (!currentShiftText) return;
  gd::Text* label = currentShiftText;
  if (shiftAvailable && _currentGear < _shiftCount) {
    Tweens().KillAll(label);  // one blink at a time, should the buttons be opened twice
    label->text = "SHIFT NOW";
    label->color = kShiftNowColor;
    Tweens()
        .To([label] { return label->alpha(); }, [label](float a) { label->SetAlpha(a); }, 0.5f, 0.25f)
        .SetLoops(-1, gd::LoopType::Yoyo)
        .SetTarget(label);
  } else {
    Tweens().KillAll(label);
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
    Tweens().KillAll(shiftFill);
    gd::RectTransform* bar = shiftFill;
    Tweens()
        .To([bar] { return bar->sizeDelta; }, [bar](gd::Vector2 s) { bar->sizeDelta = s; },
            gd::Vector2{kShortBarWidth, kBarHeight}, 0.05f)
        .SetTarget(bar);
  }
  if (shiftFillImage) {
    Tweens().KillAll(shiftFillImage);
    gd::Image* image = shiftFillImage;
    Tweens()
        .To([image] { return image->color; }, [image](gd::Color c) { image->color = c; }, badShiftColor, 0.025f)
        .SetTarget(image);
  }
}

void RaceMenuView::FillShiftBar(float targetWidth, float duration) {
  const gd::Color color = targetWidth < kFullBarWidth ? badShiftColor : goodShiftColor;
  const float d = duration + 0.5f;
  if (shiftFill) {
    gd::RectTransform* bar = shiftFill;
    Tweens()
        .To([bar] { return bar->sizeDelta; }, [bar](gd::Vector2 s) { bar->sizeDelta = s; },
            gd::Vector2{targetWidth, kBarHeight}, d)
        .SetTarget(bar);
  }
  if (shiftFillImage) {
    gd::Image* image = shiftFillImage;
    Tweens()
        .To([image] { return image->color; }, [image](gd::Color c) { image->color = c; }, color, d)
        .SetTarget(image);
  }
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
  for (int t = startTime; t > 0; --t) {
    if (countDownText) {
      countDownText->text = std::to_string(t);
      countDownText->gameObject()->SetActive(true);
      gd::Tweens::Scale(*countDownText->transform(), {1, 1, 1}, interval * 0.25f);
    }
    co_await gd::WaitForSeconds{interval};
    if (countDownText) {
      countDownText->gameObject()->SetActive(false);
      Tweens().KillAll(countDownText->transform());  // with a very short interval the pop may still run
      countDownText->transform()->SetLocalScale({0, 0, 0});
    }
  }
  SetButton(true);
}

// [SECTION] speed

void RaceMenuView::UpdateSpeedText(int speed) {
  if (currentSpeedText) currentSpeedText->text = std::to_string(speed) + " KMH";
}

}  // namespace game
