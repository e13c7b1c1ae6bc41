/*
 * Builds tweens that move an audio source's pitch or volume from its current value to an end
 * value. Each goes through the source's own getter and setter, so the setter's clamping applies at
 * every step.
 */
#include "platform/audio/AudioTweens.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/tween/TweenManager.h"

namespace gd::Tweens {
namespace {
// A null source is logged under the shortcut's name, and the caller then returns an empty Tween.
bool Check(AudioSource* source, const char* what) {
  if (source) return true;
  Log::Error(std::string("Tweens::") + what + ": no audio source; pass the source whose value should change");
  return false;
}
}  // namespace

Tween Pitch(AudioSource* source, float end, float duration) {
  if (!Check(source, "Pitch")) return {};
  return CurrentTweens()
      .To([source] { return source->pitch(); }, [source](float p) { source->SetPitch(p); }, end, duration)
      .SetTarget(static_cast<const Component*>(source));
}

Tween Volume(AudioSource* source, float end, float duration) {
  if (!Check(source, "Volume")) return {};
  return CurrentTweens()
      .To([source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, end, duration)
      .SetTarget(static_cast<const Component*>(source));
}

}  // namespace gd::Tweens
