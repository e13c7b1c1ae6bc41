/*
 * Connects a UI button to a MenuManager handler chosen by name in content. Read() checks the name
 * when the content is loaded, Awake() attaches a click listener, and Run() compares the name again
 * on each click to pick the handler.
 */
#include "game/ui/MenuButton.h"

#include <array>

#include "game/ui/MenuManager.h"
#include "platform/core/Log.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"

namespace game {
namespace {

// Has to match the chain in Run(): a name found only here loads without an error but does nothing
// when clicked, and one found only there is rejected by Read().
constexpr std::array<std::string_view, 8> kActions = {
    "StartLevel",          "EnterShowroom",          "ExitShowroom",           "NextShowroomCar",
    "PreviousShowroomCar", "OnFinishGameWithoutAds", "OnFinishGameWithReward", "PlayNextTutorialStep"};

}  // namespace

// The match is exact, including case: "startLevel" is unknown.
bool MenuButton::IsKnownAction(std::string_view action) {
  for (std::string_view a : kActions)
    if (a == action) return true;
  return false;
}

void MenuButton::Read(MenuButton& button, gd::FieldReader& fields) {
  if (!fields.Require("action", button.action)) return;
  if (!IsKnownAction(button.action)) {
    std::string known;
    for (std::string_view a : kActions) known += (known.empty() ? "" : ", ") + std::string(a);
    fields.Error("action", "\"" + button.action + "\" is not a menu action; expected one of " + known);
    // An empty action matches no branch in Run(), so the rejected button stays clickable without
    // effect.
    button.action.clear();
  }
}

void MenuButton::Awake() {
  gd::Button* button = GetComponent<gd::Button>();
  if (!button) {
    gd::Log::Error("MenuButton \"" + gameObject()->name() + "\": the object has no Button; add one next to it");
    return;
  }
  button->onClick.AddListener([this] { Run(); });
}

void MenuButton::Run() {
  // Looked up at click time, so the menus need not exist yet when this button wakes.
  MenuManager* menus = gameObject()->scene().FindObjectOfType<MenuManager>(true);
  if (!menus) {
    gd::Log::Error("MenuButton \"" + gameObject()->name() + "\": the scene has no MenuManager");
    return;
  }
  if (action == "StartLevel")
    menus->StartLevel();
  else if (action == "EnterShowroom")
    menus->EnterShowroom();
  else if (action == "ExitShowroom")
    menus->ExitShowroom();
  else if (action == "NextShowroomCar")
    menus->NextShowroomCar();
  else if (action == "PreviousShowroomCar")
    menus->PreviousShowroomCar();
  else if (action == "OnFinishGameWithoutAds")
    menus->OnFinishGameWithoutAds();
  else if (action == "OnFinishGameWithReward")
    menus->OnFinishGameWithReward();
  else if (action == "PlayNextTutorialStep")
    menus->PlayNextTutorialStep();
}

}  // namespace game
