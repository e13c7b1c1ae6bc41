/*
 * Turns an optional script file into a ScriptedInput, listed keys into button clicks, and a host's
 * pause into the pause screen plus a flushed save.
 */
#include "app/HostInput.h"

#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "game/state/PlayerData.h"
#include "game/ui/PauseMenuView.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/input/ScriptedInput.h"
#include "platform/storage/PreferencesStore.h"

namespace app {

bool LoadInputScript(const AppOptions& options, std::unique_ptr<gd::ScriptedInput>& script) {
  // A null script with a true result means that none was asked for.
  script.reset();
  if (options.script.empty()) return true;
  std::vector<std::string> errors;
  script = gd::ScriptedInput::Load(options.script, errors);
  if (script) return true;
  for (const auto& e : errors) gd::Log::Error(e);
  gd::Log::Error("geardash: the input script " + options.script + " cannot be used; nothing was run");
  return false;
}

void PressKeyButtons(gd::Input& input) {
  if (!input.uiHooks().click) return;
  for (const KeyButtons& entry : kKeyButtons) {
    if (!input.GetKeyDown(entry.key)) continue;
    // The first name whose click succeeds ends the search, so a key press clicks at most one
    // button of its entry.
    for (const char* name : entry.buttons)
      if (input.uiHooks().click(name)) break;
  }
}

void PauseOnHostPause(GameBoot& game) {
  game.engine().input().SetHostPauseHandler([&game](int reason) {
    if (auto* pause = game::PauseMenuView::Instance())
      pause->Pause(reason <= static_cast<int>(game::PauseReason::GraphicsLost) ? static_cast<game::PauseReason>(reason)
                                                                                : game::PauseReason::Button);
    // Save comes before Flush, so that the flush covers the record as it stands at the pause.
    game::PlayerData::Instance().Save();
    game.preferences().Flush();
  });
}

}  // namespace app
