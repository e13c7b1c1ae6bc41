// The drag race's overlay: shift, gear-up and gear-down buttons, the nitrous button with its draining fill, the gear
// label, the speed label, the shift bar and the countdown before the start.
//
// Button presses become requests to the player's car through Car::OnGearUp / OnGearDown / OnNitrous; the car
// reports back through this view's four static hooks, which the view takes over whenever it is enabled. The menus
// bring the view in at ON_RACE, start the countdown and take it out at the end.
//
// The view counts gears on the press (_currentGear), the car when a shift has finished; between shifts the two agree.
#pragma once

#include <string>

#include "game/core/Hook.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace gd {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class RaceMenuView : public gd::Component {
 public:
  // false while a shift is under way (buttons off), true when the next shift may be asked for.
  static inline Hook<bool> OnShifting;
  // The shift bar's target width and how long the current gear takes to fill it.
  static inline Hook<float, float> OnShiftDurationDetermined;
  // The number of gears of the car that starts a manual race.
  static inline Hook<int> OnShiftCountDetermined;
  // The speedometer's figure.
  static inline Hook<int> OnSpeedChanged;

  void In();
  void Out();

  // Button handlers: an upshift (shift and gear-up buttons), a downshift, nitrous (once per race).
  void GearUp();
  void GearDown();
  void UseNitrous();

  // Runs the four widget updates below with the same value.
  void SetButton(bool isShiftingAvailable);
  // count gears: the view allows count - 1 shifts through the shift button and resets its gear counter.
  void SetShiftCount(int count);

  void ChangeButtonSprite(bool isActive);
  void ChangeButtonInteractable(bool isActive);
  void ChangeButtonText(bool isActive);
  void ChangeGearText(bool shiftAvailable);

  // Shows startTime, startTime - 1, ... 1 for `interval` seconds each, buttons off, then turns them on.
  void StartCountDown(int startTime, float interval);

  // "1ST", "2ND", "3RD", "4TH", ... "11TH", "12TH", "13TH", "21ST" ...
  static std::string GearLabel(int gear);

  void Awake() override;
  void OnEnable() override;
  void Update() override;  // the keyboard presses the race buttons on the desktop
  void OnDestroy() override;

  gd::Button* shiftButton = nullptr;
  gd::Button* gearUpButton = nullptr;
  gd::Button* gearDownButton = nullptr;
  gd::Button* nitrousButton = nullptr;
  gd::Text* currentShiftText = nullptr;  // "SHIFT NOW" or the gear
  gd::Text* currentSpeedText = nullptr;
  gd::Image* buttonImage = nullptr;  // the shift button's picture
  gd::Text* shiftText = nullptr;     // the shift button's caption
  gd::Text* countDownText = nullptr;
  std::string availableShiftSprite;
  std::string notAvailableShiftSprite;
  gd::Image* nitrousFill = nullptr;        // 1 full, 0 burnt
  gd::RectTransform* shiftFill = nullptr;  // the shift bar; its size is animated
  gd::Image* shiftFillImage = nullptr;     // the shift bar's colour
  gd::Color badShiftColor{0.91f, 0.30f, 0.24f, 1};
  gd::Color goodShiftColor{0.19f, 0.80f, 0.44f, 1};

  int shiftCount() const { return _shiftCount; }
  int currentGear() const { return _currentGear; }

 private:
  void FillShiftBar(float targetWidth, float duration);
  void UpdateSpeedText(int speed);
  void ResetShiftBar();
  gd::Routine CountDown(int startTime, float interval);

  int _shiftCount = 0;              // gears - 1
  int _currentGear = 0;             // upshifts minus downshifts requested in this race
  bool _shiftingAvailable = false;  // the last SetButton's value
  gd::Vector3 gearUpButtonOriginalScale{1, 1, 1};
};

}  // namespace game
