// The pause: game time and the wall clock stand still (so every tween, deferred call, physics step and car glide
// waits) while the screen says why; a tap resumes it after a 3-2-1 when a run or race is live, at once otherwise.
// The hosts call Pause when the page is hidden, the window loses focus, the phone turns landscape or the graphics
// context is lost; the HUD's pause button calls it during play.
#pragma once

#include <string_view>

#include "game/base/GameStatics.h"
#include "platform/scene/Component.h"

namespace gd {
class Button;
class FieldReader;
class GameObject;
class Text;
}  // namespace gd

namespace game {

class CharacterBase;

enum class PauseReason { Button, PageHidden, FocusLost, Landscape, GraphicsLost };

class PauseMenuView : public gd::Component {
 public:
  // The first pause view created; nullptr when the scene has none (hosts check).
  static PauseMenuView* Instance() { return instance; }

  // Stops the game's clocks and shows why. Pausing again (or during the countdown) only changes the reason and
  // waits for a new tap.
  void Pause(PauseReason reason);
  // What the tap on the pause screen does: the countdown when play is live, else the clocks run at once.
  void Resume();

  bool paused() const { return _paused; }              // the clocks are held (the countdown included)
  bool countingDown() const { return _countingDown; }
  bool live() const;  // a run, platform walk or race is under way (the character's level phase)
  PauseReason reason() const { return _reason; }
  static std::string_view ReasonText(PauseReason reason);

  // [SECTION] Editor fields.
  gd::Button* pauseButton = nullptr;   // on the HUD while play is live
  gd::GameObject* overlay = nullptr;   // the full-screen dimmer; its button is the resume tap
  gd::Button* resumeButton = nullptr;
  gd::Text* reasonText = nullptr;
  gd::Text* hintText = nullptr;
  gd::Text* countText = nullptr;
  float countStepSeconds = 0.7f;  // each of 3, 2, 1, in unscaled time
  static constexpr double kTapGuardSeconds = 0.4;  // the pause screen takes taps from this long after a pause

  static void Read(PauseMenuView& view, gd::FieldReader& fields);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Release();
  void Show();

  bool _paused = false;
  bool _countingDown = false;
  mutable CharacterBase* _character = nullptr;  // found on first use
  PauseReason _reason = PauseReason::Button;
  float _countLeft = 0;
  double _pausedAt = 0;  // unscaled time of the last Pause
  float _savedTimeScale = 1;
  float _savedVolume = 1;
  static inline PauseMenuView* instance = nullptr;
  static inline StaticReset _reset{[] { instance = nullptr; }};
};

}  // namespace game
