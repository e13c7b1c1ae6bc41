/*
 * Gives the tutorial's steps simple switches over the text box and its OK button, with the state
 * held in the scene objects themselves. The text and button references may be null: the setters
 * then do nothing, and the read-outs return false or an empty string.
 */
#include "game/ui/TutorialView.h"

#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

void TutorialView::Read(TutorialView& view, gd::FieldReader& fields) {
  fields.ReadRef("tutorialText", view._tutorialText);
  fields.ReadRef("okButton", view.okButton);
}

void TutorialView::Activate() { gameObject()->SetActive(true); }

void TutorialView::Deactivate() { gameObject()->SetActive(false); }

void TutorialView::HideButton() {
  if (!okButton) return;
  okButton->gameObject()->SetActive(false);
  okButton->interactable = false;
}

void TutorialView::RevealButton() {
  if (!okButton) return;
  okButton->gameObject()->SetActive(true);
  okButton->interactable = true;
}

void TutorialView::SetText(const std::string& text) {
  if (_tutorialText) _tutorialText->text = text;
}

// Leaves the button's visibility alone, unlike HideButton and RevealButton, which change both.
void TutorialView::ChangeButtonInteractable(bool active) {
  if (okButton) okButton->interactable = active;
}

bool TutorialView::shown() const { return gameObject()->activeSelf(); }

// Asks the button's own object, so it can differ from shown(), which asks the box.
bool TutorialView::buttonShown() const { return okButton && okButton->gameObject()->activeSelf(); }

bool TutorialView::buttonInteractable() const { return okButton && okButton->interactable; }

std::string TutorialView::text() const { return _tutorialText ? _tutorialText->text : std::string(); }

}  // namespace game
