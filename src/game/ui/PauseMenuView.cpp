/*
 * Stops the game and starts it again around the pause screen. Pause saves the time scale and the
 * volume, sets both to zero and holds the wall clock; Release puts the saved values back. Between
 * them, Resume either releases at once or starts a countdown that Update runs down in unscaled
 * time, since game time stands still. _paused stays true through the countdown, and Show redraws
 * the screen from the reason and the countdown flag.
 */
#include "game/ui/PauseMenuView.h"

#include <cmath>
#include <string>

#include "game/core/CharacterBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

void PauseMenuView::Read(PauseMenuView& view, gd::FieldReader& fields) {
  fields.ReadRef("pauseButton", view.pauseButton);
  fields.ReadRef("overlay", view.overlay);
  fields.ReadRef("resumeButton", view.resumeButton);
  fields.ReadRef("reasonText", view.reasonText);
  fields.ReadRef("hintText", view.hintText);
  fields.ReadRef("countText", view.countText);
  fields.Read("countStepSeconds", view.countStepSeconds);
}

std::string_view PauseMenuView::ReasonText(PauseReason reason) {
  switch (reason) {
    case PauseReason::Button: return "";
    case PauseReason::PageHidden: return "The game waited while you were away";
    case PauseReason::FocusLost: return "The game waited while its window was in the background";
    case PauseReason::Landscape: return "Turn your phone upright to play";
    case PauseReason::GraphicsLost: return "The game waited while the screen was restored";
  }
  return "";
}

void PauseMenuView::Awake() {
  // The first view to wake keeps the static pointer; a later one leaves it alone, and OnDestroy
  // clears it only for the view that holds it.
  if (!instance) instance = this;
  if (overlay) overlay->SetActive(false);
}

void PauseMenuView::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void PauseMenuView::Start() {
  if (pauseButton) pauseButton->onClick.AddListener([this] { Pause(PauseReason::Button); });
  // A tap that was under way when the pause came (the finger that shifted as the page went away) is not the
  // player's answer to the pause screen: taps count from a moment after it shows.
  if (resumeButton)
    resumeButton->onClick.AddListener([this] {
      // Measured in unscaled time because game time does not advance while paused. After a pause
      // at 10.0 a tap at 10.3 is dropped and one at 10.5 resumes.
      if (gd::Engine::Current().time().unscaledTime - _pausedAt >= kTapGuardSeconds) Resume();
    });
  // Hidden until Update finds play live.
  if (pauseButton) pauseButton->gameObject()->SetActive(false);
}

bool PauseMenuView::live() const {
  // The search repeats on each call until a character turns up; after that the cached pointer is
  // used.
  if (!_character) _character = gameObject()->scene().FindObjectOfType<CharacterBase>(true);
  if (!_character) return false;
  switch (_character->Phase()) {
    case LevelPhase::RUN:
    case LevelPhase::PLATFORM:
    case LevelPhase::CAR_CHOSEN:
    case LevelPhase::RACE: return true;
    default: return false;
  }
}

void PauseMenuView::Pause(PauseReason reason) {
  _reason = reason;
  _pausedAt = gd::Engine::Current().time().unscaledTime;
  // Cancels a running countdown. _paused is still true then, so the block below is skipped and the
  // player has to tap again.
  _countingDown = false;
  // Only the first pause may save the old values. Saving again while paused would store the zeros
  // set here, and Release would then leave the game frozen and silent.
  if (!_paused) {
    _paused = true;
    gd::Engine& engine = gd::Engine::Current();
    _savedTimeScale = engine.time().timeScale;
    engine.time().timeScale = 0;
    engine.HoldWallClock(true);
    // Quiet while paused; the player's sound switch (mute) is left as it is.
    _savedVolume = gd::Audio::volume();
    gd::Audio::SetVolume(0);
    // A finger held when the page went away is not a tap on the pause screen.
    if (reason != PauseReason::Button) engine.input().ReleaseAll();
  }
  // The button's reason text is empty, so the log names it itself.
  gd::Log::Message("PauseMenuView: paused (" + std::string(reason == PauseReason::Button ? "button" : ReasonText(reason)) +
                   ")");
  Show();
}

void PauseMenuView::Resume() {
  // A second call during the countdown must not start it over.
  if (!_paused || _countingDown) return;
  // With no run or race under way there is nothing to get ready for, so the countdown is skipped.
  if (!live()) {
    Release();
    return;
  }
  _countingDown = true;
  // With the default step of 0.7 this is 2.1 seconds.
  _countLeft = 3 * countStepSeconds;
  Show();
}

void PauseMenuView::Show() {
  if (overlay) overlay->SetActive(true);
  if (pauseButton) pauseButton->gameObject()->SetActive(false);
  if (reasonText) {
    reasonText->text = std::string(ReasonText(_reason));
    reasonText->gameObject()->SetActive(!_countingDown);
  }
  if (hintText) hintText->gameObject()->SetActive(!_countingDown);
  if (countText) {
    // Update rewrites the digit as the countdown goes on.
    countText->text = "3";
    countText->gameObject()->SetActive(_countingDown);
  }
  // During the countdown a tap does nothing (the overlay still takes it, so it cannot steer or shift).
  if (resumeButton) resumeButton->interactable = !_countingDown;
}

void PauseMenuView::Release() {
  _paused = false;
  _countingDown = false;
  gd::Engine& engine = gd::Engine::Current();
  engine.time().timeScale = _savedTimeScale;
  engine.HoldWallClock(false);
  gd::Audio::SetVolume(_savedVolume);
  if (overlay) overlay->SetActive(false);
  if (resumeButton) resumeButton->interactable = true;
  gd::Log::Message("PauseMenuView: resumed");
}

void PauseMenuView::Update() {
  if (_countingDown) {
    _countLeft -= gd::Engine::Current().time().unscaledDeltaTime;
    // Checked before the division below, so a step of zero releases here and never divides.
    if (_countLeft <= 1e-6f) {
      Release();
    } else if (countText) {
      // The small subtraction absorbs float error at a step's edge: with 1.4 seconds left and a
      // step of 0.7 the quotient may come out just above 2, and ceil alone would still show 3.
      // Close to the end it can push the result to 0, hence the floor of 1 on the next line.
      const int n = static_cast<int>(std::ceil(_countLeft / countStepSeconds - 1e-4f));
      countText->text = std::to_string(n < 1 ? 1 : n);
    }
  }
  if (pauseButton) {
    // Runs after the countdown, so the button can return in the same frame as Release.
    const bool show = live() && !_paused;
    if (pauseButton->gameObject()->activeSelf() != show) pauseButton->gameObject()->SetActive(show);
  }
}

}  // namespace game
