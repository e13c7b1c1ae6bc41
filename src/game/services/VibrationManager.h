// The device's vibrator (gd::haptics), gated by the configuration's vibration switch. On the desktop there is none,
// so the calls do nothing; the web build vibrates through the browser (navigator.vibrate). Nothing in the game calls Vibrate or
// Cancel yet; haptic moments may.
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

  // Vibrates for `miliseconds` unless the configuration's UseVibration is off.
  static void Vibrate(long miliseconds = 50);
  static void Cancel();
  // No Android here: false on the desktop and the web.
  static bool IsAndroid();

  // nullptr gives back the platform's device. The device must outlive its use.
  static void SetDevice(Device* device);
};

}  // namespace game
