/*
 * Passes vibration requests to a replaceable device, by default the platform's haptics, when both
 * the configuration and the player's switch allow them.
 */
#include "game/services/VibrationManager.h"

#include "game/base/GameStatics.h"
#include "game/services/PlayerSettings.h"
#include "game/state/GameConfig.h"
#include "platform/haptics/Haptics.h"

namespace game {

namespace {
class PlatformDevice : public VibrationManager::Device {
 public:
  void Vibrate(long milliseconds) override { gd::haptics::Vibrate(milliseconds); }
  void Cancel() override { gd::haptics::Cancel(); }
};

PlatformDevice g_platformDevice;
VibrationManager::Device* g_device = &g_platformDevice;
StaticReset g_reset{[] { g_device = &g_platformDevice; }};
}  // namespace

void VibrationManager::Vibrate(long miliseconds) {
  if (!GameConfig::Instance().UseVibration() || !PlayerSettings::Instance().vibration()) return;
  g_device->Vibrate(miliseconds);
}

// Not gated, so a vibration begun before a switch went off can still be stopped.
void VibrationManager::Cancel() { g_device->Cancel(); }

bool VibrationManager::IsAndroid() { return false; }

// The pointer is not owned, so the device must outlive its use here; nullptr restores the
// platform's.
void VibrationManager::SetDevice(Device* device) { g_device = device ? device : &g_platformDevice; }

}  // namespace game
