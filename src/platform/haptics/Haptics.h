// The device's vibrator. The browser build vibrates through navigator.vibrate where the browser has it; the
// desktop and headless builds have none, so the calls do nothing.
#pragma once

namespace gd::haptics {

void Vibrate(long milliseconds);
void Cancel();

}  // namespace gd::haptics
