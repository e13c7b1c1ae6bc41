// Tween shortcuts for audio sources, on the tweening facility's generic value tweens. The source is the tween's
// target, so KillAll(source) stops them and destroying the source forgets them.
#pragma once

#include "platform/tween/Tween.h"

namespace gd {

class AudioSource;

namespace Tweens {
Tween Pitch(AudioSource* source, float end, float duration);
Tween Volume(AudioSource* source, float end, float duration);
}  // namespace Tweens

}  // namespace gd
