// The browser host (web build only): the page's canvas as the window (WebGL 2 through emscripten's GLFW), the
// browser's animation frames as the frame loop (emscripten_set_main_loop), touches and the mouse as fingers, sound
// through emscripten's OpenAL, the preferences in localStorage.
//
// The page hears of the start's steps through Module.onGameMark(name): "frame" after the first frame, "splash hidden"
// once the loading screen has gone; and of a start that failed through Module.onGameFailed(kind, message), kind
// "webgl" (no WebGL 2 context), "content" or "renderer".
//
// The page (web/) reaches the game through two exported calls, for its own status line and the browser test:
//   gd_status()         JSON: {"frame", "time", "level", "money", "keys", "tutorialSteps", "runnerX", "runnerZ",
//                       "splash", "start", "ok", "claim", "back"}; "splash" is true while the loading screen shows;
//                       the last four are the centres of the start, tutorial OK, claim and showroom BACK buttons in
//                       CSS pixels from the canvas's top-left, or null while a tap there would not press them
//                       (hidden, covered, or not interactable)
//   gd_button(name)     the same for any button, e.g. "StartButton"
//   gd_recording()      the play recorded since the page loaded, as base64: a file for `geardash --headless
//                       --replay` (docs/input.md); the page offers it as a download and as gearDash.recording()
#pragma once

namespace app {

// Boots the game and hands the frame loop to the browser; returns at once (the loop keeps running).
// The exit code is nonzero when the game could not start (the page shows the message it logged).
int RunWeb();

}  // namespace app
