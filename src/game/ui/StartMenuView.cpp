/*
 * Slides the start screen's parts in and out with half-second tweens and stores the character
 * choice. Start takes the swipe hint's resting place from the scene, and In later returns the hint
 * to it. In and Out drive the same rects, so each first kills what the other may have left
 * running. The editor references are checked before use, so the screen works with some of them
 * unset.
 */
#include "game/ui/StartMenuView.h"

#include <string>

#include "game/base/QuillExtensionMethods.h"
#include "game/core/PlayerCharacter.h"
#include "game/services/AudioManager.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Current.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace game {
namespace {

// The rect is set as the tween's target so that KillAll(rect) can find it; the two helpers below
// do the same.
gd::Tween AnchoredTo(gd::RectTransform* rect, gd::Vector2 to, float seconds) {
  return gd::CurrentTweens()
      .To([rect] { return rect->anchoredPosition; }, [rect](gd::Vector2 v) { rect->anchoredPosition = v; }, to, seconds)
      .SetTarget(rect);
}

// Writes x alone, so y keeps whatever the layout gave it.
gd::Tween AnchoredX(gd::RectTransform* rect, float to, float seconds) {
  return gd::CurrentTweens()
      .To([rect] { return rect->anchoredPosition.x; }, [rect](float v) { rect->anchoredPosition.x = v; }, to, seconds)
      .SetTarget(rect);
}

gd::Tween AnchoredY(gd::RectTransform* rect, float to, float seconds) {
  return gd::CurrentTweens()
      .To([rect] { return rect->anchoredPosition.y; }, [rect](float v) { rect->anchoredPosition.y = v; }, to, seconds)
      .SetTarget(rect);
}

}  // namespace

void StartMenuView::Read(StartMenuView& view, gd::FieldReader& fields) {
  fields.ReadRef("startButton", view.startButton);
  fields.ReadRef("startButtonTransform", view.startButtonTransform);
  fields.ReadRef("slideGuideTransform", view.slideGuideTransform);
  fields.ReadRef("characterToggleButton", view.characterToggleButton);
  fields.ReadRef("buttonGroupRight", view.buttonGroupRight);
  fields.ReadRef("noticeText", view.noticeText);
}

void StartMenuView::Awake() {
  if (characterToggleButton) characterToggleButton->onValueChanged.AddListener([this](bool) { ToggleCharacter(); });
}

void StartMenuView::Start() {
  // Has to be read before Out moves the hint, or In would bring it back to the wrong place.
  if (slideGuideTransform) _slideGuideTransformOriginalPosition = slideGuideTransform->anchoredPosition;
  // Without notifying: reading the saved choice is not a new choice.
  if (characterToggleButton) characterToggleButton->SetIsOnWithoutNotify(PlayerData::Instance().isCharacterChanged);
}

// Switches tap detection, the button and the object together. The button is looked up on the
// image's object and may be absent.
void StartMenuView::SetStartButton(bool on) {
  if (!startButton) return;
  startButton->raycastTarget = on;
  // The button on the same object is what takes the tap.
  if (auto* button = startButton->GetComponent<gd::Button>()) button->interactable = on;
  startButton->gameObject()->SetActive(on);
}

void StartMenuView::In() {
  shown = true;
  SetStartButton(true);
  if (slideGuideTransform) {
    // An Out tween still running would keep pulling the hint down against this one.
    gd::CurrentTweens().KillAll(slideGuideTransform);
    AnchoredTo(slideGuideTransform, _slideGuideTransformOriginalPosition, 0.5f).SetEase(gd::Ease::OutBack);
  }
  if (buttonGroupRight) {
    gd::CurrentTweens().KillAll(buttonGroupRight);
    AnchoredX(buttonGroupRight, kButtonGroupInX, 0.5f).SetEase(gd::Ease::OutBack);
  }
}

void StartMenuView::ShowNotice(std::string_view text) {
  if (!noticeText) return;
  noticeText->text = std::string(text);
  noticeText->gameObject()->SetActive(true);
}

void StartMenuView::Out() {
  shown = false;
  if (noticeText) noticeText->gameObject()->SetActive(false);
  // The button goes at once, while the other parts are still sliding, so a second tap cannot land
  // during the animation.
  SetStartButton(false);
  if (slideGuideTransform) {
    gd::CurrentTweens().KillAll(slideGuideTransform);
    AnchoredY(slideGuideTransform, kSlideGuideOutY, 0.5f).SetEase(gd::Ease::InBack);
  }
  if (buttonGroupRight) {
    gd::CurrentTweens().KillAll(buttonGroupRight);
    AnchoredX(buttonGroupRight, kButtonGroupOutX, 0.5f).SetEase(gd::Ease::InBack);
  }
}

void StartMenuView::ToggleCharacter() {
  PlayerData& player = PlayerData::Instance();
  // Takes the toggle's state instead of flipping the stored one, so the two cannot drift apart.
  // Without a toggle the stored choice stays, but it is still saved and announced.
  if (characterToggleButton) player.isCharacterChanged = characterToggleButton->isOn();
  player.Save();
  // Comes after the choice is stored, so listeners that read PlayerData see the new one.
  QuillExtensionMethods::SafeInvoke(PlayerCharacter::OnCharacterChanged);
  if (AudioManager* audio = AudioManager::Instance()) audio->Play("button-click", false);
}

}  // namespace game
