// The drag race's overlay: shift, gear-up and gear-down buttons, the nitrous button with its draining fill, the gear
// label, the speed label, the shift bar and the countdown before the start.
//
// Button presses become requests to the player's car through Car::OnGearUp / OnGearDown / OnNitrous; the car
// reports back through this view's four static hooks, which the view takes over whenever it is enabled. The menus
// bring the view in at ON_RACE, start the countdown and take it out at the end.
//
// The view counts gears on the press (_currentGear), the car when a shift has finished; between shifts the two agree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/Hook.h"
#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tween.h"

namespace gd {
class Button;
class Transform;
class Image;
class RectTransform;
class Text;
}  // namespace gd

namespace game {

class CarBase;
class ResultPlatformController;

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

  // How far along the strip a car's front is: 0 at its start, 1 at the line (clamped).
  static float Progress(float startFront, float front, float line);

  // Where the shift zone's needle stands, as a share of its track: `accelerated` of the gear's acceleration done
  // while the shift is not yet due (lateBy < 0), kept short of the zone; then the zone, `lateBy` seconds in.
  static float ShiftZonePosition(float accelerated, float lateBy, float zoneStart);

  void Awake() override;
  void OnEnable() override;
  void Update() override;       // the keyboard presses the race buttons on the desktop
  void FixedUpdate() override;  // the cars' crossings, for the end screen
  void LateUpdate() override;   // the progress bar follows the cars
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
  // The shift button's fill and caption in its two states: light on dark while it waits, dark on bright when a
  // shift is due, so the caption reads either way.
  gd::Color availableShiftColor{0.24f, 0.88f, 0.50f, 1};
  gd::Color notAvailableShiftColor{0.11f, 0.15f, 0.20f, 0.92f};
  gd::Color availableCaptionColor{0.04f, 0.18f, 0.09f, 1};
  gd::Color notAvailableCaptionColor{0.81f, 0.85f, 0.86f, 1};
  gd::Color shiftNowColor{0.02f, 0.16f, 0.08f, 1};  // the gear label's "SHIFT NOW", dark on the lit plate
  // The gear-up and gear-down buttons' fill and caption while usable and while not (they draw no disabled look
  // of their own).
  gd::Color secondaryColor{0.27f, 0.35f, 0.39f, 1};
  gd::Color secondaryDisabledColor{0.12f, 0.16f, 0.18f, 1};
  gd::Color secondaryCaptionColor = gd::Color::White();
  gd::Color secondaryDisabledCaptionColor{0.56f, 0.64f, 0.68f, 1};
  // The progress bar: its track and the two cars' markers, tinted in the cars' paints at the start.
  gd::RectTransform* progressBar = nullptr;
  gd::RectTransform* playerProgressMarker = nullptr;
  gd::RectTransform* opponentProgressMarker = nullptr;
  // Live feedback, display only: the "GEAR" caption by the gear label (hidden while it says "SHIFT NOW"), the
  // plate behind the label (lit while a shift is due), the grade of each upshift ("PERFECT", "GOOD", "LATE",
  // RaceCoach's ShiftGrade), and a hint when a due shift has waited kIdleHintAfter seconds.
  gd::Text* gearCaption = nullptr;
  gd::Image* gaugePlate = nullptr;
  gd::Text* shiftGradeText = nullptr;
  gd::Text* idleHintText = nullptr;
  gd::Color gaugeColor{0.04f, 0.05f, 0.07f, 1};
  gd::Color gaugeShiftNowColor{0.24f, 0.88f, 0.50f, 1};  // bright and solid: the label pulses on it
  gd::Color perfectColor{0.24f, 0.88f, 0.50f, 1};
  gd::Color goodColor{1.0f, 0.84f, 0.31f, 1};
  gd::Color lateColor{1.0f, 0.78f, 0.72f, 1};  // light enough to read on the dark panel behind it
  static constexpr double kIdleHintAfter = 1.5;
  // The shift zone, display only: a track whose left part (up to shiftZoneStart) fills as the gear accelerates,
  // the buttons' opening at its end, then the zone's bands (PERFECT, GOOD, LATE by the coach's ShiftGrade) that
  // the needle crosses as a due shift waits, kShiftZoneSpan seconds across.
  gd::RectTransform* shiftZoneNeedle = nullptr;
  gd::Image* shiftZoneFill = nullptr;  // a horizontally filled image over the acceleration part
  gd::Image* perfectBand = nullptr;
  gd::Image* goodBand = nullptr;
  gd::Image* lateBand = nullptr;
  float shiftZoneStart = 0.7f;
  static constexpr float kShiftZoneSpan = 0.5f;
  // Nitrous, while it burns: a flame at the player's exhaust (made on the car, the sprite from content) and speed
  // lines streaming down the screen (the children of speedLines).
  gd::RectTransform* speedLines = nullptr;
  std::string nitrousFlame = "NitrousFlame";
  std::string nitrousFlameSprite = "NitrousFlame";
  gd::Vector3 nitrousFlameAt{0, 0.9f, -2.6f};  // just behind the rear bumper, above the road
  static constexpr double kSpeedLineRate = 2.2;  // passes a second
  // The player's race car's child that says "YOU" during the countdown.
  std::string youMarker = "YouMarker";

  int shiftCount() const { return _shiftCount; }
  int currentGear() const { return _currentGear; }
  ResultPlatformController* platform() const { return _platform; }

 private:
  void FillShiftBar(float targetWidth, float duration);
  void UpdateSpeedText(int speed);
  void ResetShiftBar();
  gd::Routine CountDown(int startTime, float interval);
  void StartSignal();
  void ShowYouMarker(bool shown);
  void PaintSecondary(gd::Button* button);
  // What PaintSecondary paints on a button: its image and each child's caption.
  struct Painted {
    const gd::Button* button = nullptr;
    std::uint64_t version = 0;  // the scene's
    std::size_t childCount = 0;
    std::array<const gd::Transform*, 4> children{};
    gd::Image* image = nullptr;
    std::array<gd::Text*, 4> captions{};
  };
  std::array<Painted, 2> _painted;
  const Painted* PaintedParts(gd::Button* button);
  // What ShowNitrous moves of each speed line.
  struct SpeedLineParts {
    const gd::RectTransform* of = nullptr;
    std::uint64_t version = 0;  // the scene's
    std::vector<const gd::Transform*> children;
    std::vector<gd::RectTransform*> lines;
    std::vector<gd::Image*> images;
    std::size_t count = 0;
  } _speedLineParts;
  const SpeedLineParts& SpeedLines();
  void ShowGrade(float lateBy);
  void ShowIdleHint(bool shown);
  void PlaceZoneBands();
  void UpdateShiftZone();
  void UpdateNitrousLook();
  void ShowNitrous(bool shown, float strength);
  gd::Transform* Flame(bool make);  // the player car's flame; made when asked and missing
  // When only the gear-up button can shift (the top gear's extra press), it stands in for the big button: its
  // place and size, green and pulsing, so the same spot shifts every gear; otherwise it goes back to its own.
  void PlaceGearUp(bool inShiftSpot);
  void PlaceProgressMarker(gd::RectTransform* marker, float progress);
  void PaintMarker(gd::RectTransform* marker, const CarBase* car);
  void Feedback(const char* sound, long vibrationMs);
  double Now() const;

  // The race being driven, found when the controls come in.
  ResultPlatformController* _platform = nullptr;
  struct Lane {
    float startFront = 0;
    float lastFront = 0;
    double lastTime = 0;
  };
  Lane _playerLane, _opponentLane;
  double _nitrousPressedAt = -1;  // game time, when pressed before the start signal

  int _shiftCount = 0;              // gears - 1
  int _currentGear = 0;             // upshifts minus downshifts requested in this race
  bool _shiftingAvailable = false;  // the last SetButton's value
  gd::Vector3 gearUpButtonOriginalScale{1, 1, 1};
  struct Spot {
    gd::Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  Spot _gearUpSpot;            // the gear-up button's own place, as authored
  std::string _gearUpCaption;  // and its caption
  bool _gearUpInShiftSpot = false;
  double _shiftOpenedAt = -1;  // game time the next upshift became possible; negative: it is not
  bool _idleHintShown = false;
  double _gearStartedAt = -1;    // game time the gear's acceleration began; negative: not known
  float _gearDueAfter = 0;       // seconds from then until the buttons are back
  float _reportedDuration = -1;  // the glide the car last reported to the shift bar
  bool _nitrousShown = false;
  float _gradePlateAlpha = 1;  // the grade pop's plate as authored
  // What the grade's fade writes to: one fade at a time (each grade kills the last), and a setter that captures
  // only `this` fits in the tween's function without a heap block.
  struct GradeFade {
    gd::Text* label = nullptr;
    gd::Image* plate = nullptr;
    float plateAlpha = 0;
  } _gradeFade;

  // The tweens this view starts on its own elements, by target: stopping them ends each by its handle, as
  // TweenManager::KillAll would but without a search through every tween running (a shift stops several). Only
  // this view animates these elements; a target with more tweens than there is room for falls back to KillAll.
  struct TargetTweens {
    const void* target = nullptr;
    std::array<gd::Tween, 4> tweens;
    bool overflow = false;
  };
  std::array<TargetTweens, 12> _tweensOn;
  bool _tweensOnFull = false;  // a target found no entry: every stop falls back to KillAll
  gd::Tween Track(gd::Tween tween, const void* target);
  void StopTweensOn(const void* target);
};

}  // namespace game
