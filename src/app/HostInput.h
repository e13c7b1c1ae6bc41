// What every host does with input besides feeding the touch screen: the --script file, and the keys that press the
// screen's main button (the game itself reads keys through gd::Input; these few are the host's).
#pragma once

#include <array>
#include <memory>

#include "app/CommandLine.h"
#include "platform/input/Input.h"

namespace gd {
class ScriptedInput;
}

namespace app {

class GameBoot;

// Reads the --script file, if any, into `script`. A broken script logs every bad line and gives false: the caller
// exits 2 without running anything.
bool LoadInputScript(const AppOptions& options, std::unique_ptr<gd::ScriptedInput>& script);

// A key and the buttons it presses, top-most first: the first one that is there and interactable is clicked.
struct KeyButtons {
  gd::Key key;
  std::array<const char*, 4> buttons;
};
// Enter presses the tutorial's OK, the end screen's claim or the start screen's start; where none of them is up
// (the tutorial's first view, over the showroom, whose only button is BACK), the back button.
inline constexpr std::array<KeyButtons, 1> kKeyButtons = {{
    {gd::Key::Enter, {"OkButton", "ClaimButton", "StartButton", "GoBackButton"}},
}};

// Clicks the buttons of the keys that went down this frame; every host calls it after each Tick.
void PressKeyButtons(gd::Input& input);

// What a host's pause (Input::HostPause with a game::PauseReason) does, live and in a replay alike: the pause
// screen, and the record saved (a hidden page may never come back).
void PauseOnHostPause(GameBoot& game);

}  // namespace app
