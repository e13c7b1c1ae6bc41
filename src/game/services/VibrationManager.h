// The device's vibrator (gd::haptics), gated by the configuration's vibration switch and the player's (the start
// screen's, PlayerSettings). On the desktop there is none, so the calls do nothing; the web build vibrates through
// the browser (navigator.vibrate). The race buzzes briefly on a shift, on nitrous and on a win.
#pragma once

namespace game {

class VibrationManager {
 public:
  // What actually vibrates; tests put a fake in.
  class Device {
   public:
    virtual ~Device() = default;
    virtual void Vibrate(long milliseconds) = 0;
    virtual void Cancel() = 0;
  };

  // Vibrates for `miliseconds` unless the configuration's UseVibration or the player's switch is off.
  static void Vibrate(long miliseconds = 50);
  static void Cancel();
  // No Android here: false on the desktop and the web.
  static bool IsAndroid();

  // nullptr gives back the platform's device. The device must outlive its use.
  static void SetDevice(Device* device);
};

}  // namespace game
