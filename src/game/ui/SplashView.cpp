/*
 * Turns load reports into a moving bar. While enabled, the component listens on the static hook;
 * each report starts a tween of the fill, and a tween that ends nearly full starts the wait that
 * leads to Deactivate.
 */
#include "game/ui/SplashView.h"

#include "game/base/Timer.h"
#include "platform/engine/Current.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"

namespace game {

void SplashView::Awake() { SetFill(0); }

void SplashView::OnEnable() {
  OnLoadStatusChanged.Add(this, [this](float p) { Progress(p); });
}

// The hook is static and outlives this component, so the handler capturing this has to go.
void SplashView::OnDisable() { OnLoadStatusChanged.RemoveAll(this); }

void SplashView::SetFill(float amount) {
  if (fillImage) fillImage->SetFillAmount(amount);
}

void SplashView::Activate() {
  _isActive = true;
  SetFill(0);
  gameObject()->SetActive(true);
}

void SplashView::Deactivate() {
  _isActive = false;
  gameObject()->SetActive(false);
  SetFill(0);
}

void SplashView::Progress(float statusPercentage) {
  if (!fillImage) return;
  gd::TweenManager& tweens = gd::CurrentTweens();
  // One tween at a time writes the fill; the new one continues from wherever the bar stands.
  tweens.KillAll(fillImage);
  gd::Image* image = fillImage;
  // A report of 50 fills to 0.5 in 1.5 s.
  tweens
      .To([image] { return image->fillAmount; }, [image](float v) { image->SetFillAmount(v); }, statusPercentage / 100,
          statusPercentage * 3 / 100)
      .SetEase(gd::Ease::InSine)
      .SetTarget(image)
      .OnComplete([this, image] {
        if (image->fillAmount > 0.99f) Timer::Instance().TimerWait(*this, 0.5f, [this] { Deactivate(); });
      });
}

}  // namespace game
