// The loading screen: a progress bar filled by the level generator's reports (percent), hidden half a second
// after it is full.
#pragma once

#include "game/base/Hook.h"
#include "platform/scene/Component.h"

namespace gd {
class Image;
}

namespace game {

class SplashView : public gd::Component {
 public:
  static inline Hook<float> OnLoadStatusChanged;

  gd::Image* fillImage = nullptr;

  bool IsActive() const { return _isActive; }
  void Activate();
  void Deactivate();
  // Tweens the bar to percentage / 100 in percentage * 3 / 100 s; once a full bar is reached, hides 0.5 s later.
  void Progress(float statusPercentage);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetFill(float amount);

  bool _isActive = false;
};

}  // namespace game
