#include "game/services/VibrationManager.h"

#include "game/core/GameStatics.h"
#include "game/state/GameConfig.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace game {

namespace {
class PlatformDevice : public VibrationManager::Device {
 public:
#ifdef __EMSCRIPTEN__
  void Vibrate(long milliseconds) override {
    EM_ASM(
        {
          if (navigator.vibrate) navigator.vibrate($0);
        },
        static_cast<int>(milliseconds));
  }
  void Cancel() override {
    EM_ASM({
      if (navigator.vibrate) navigator.vibrate(0);
    });
  }
#else
  void Vibrate(long) override {}
  void Cancel() override {}
#endif
};

PlatformDevice g_platformDevice;
VibrationManager::Device* g_device = &g_platformDevice;
StaticReset g_reset{[] { g_device = &g_platformDevice; }};
}  // namespace

void VibrationManager::Vibrate(long miliseconds) {
  if (!GameConfig::Instance().UseVibration()) return;
  g_device->Vibrate(miliseconds);
}

void VibrationManager::Cancel() { g_device->Cancel(); }

bool VibrationManager::IsAndroid() { return false; }

void VibrationManager::SetDevice(Device* device) { g_device = device ? device : &g_platformDevice; }

}  // namespace game
