// Transform shortcuts on the current engine's tween manager. Each tween targets its transform (so
// KillAll(&transform) stops it, and destroying the object forgets it) and reads its start value when it starts
// playing. Eases, delays, loops and callbacks are set on the returned handle as usual.
//
// Punch, shake and jump follow their own curves in time; the ease only shapes a jump's path along the ground.
// Punch and shake work on the local position, rotation or scale and end exactly where they began.
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace gd::Tweens {

// Shortest: turn the short way to the end rotation. FullAngle: move the Euler angles themselves, so a y of
// 0 -> 360 makes a whole turn.
enum class RotateMode { Shortest, FullAngle };

Tween Move(Transform& t, Vector3 end, float duration);
Tween MoveX(Transform& t, float end, float duration);
Tween MoveY(Transform& t, float end, float duration);
Tween MoveZ(Transform& t, float end, float duration);
Tween LocalMove(Transform& t, Vector3 end, float duration);
Tween LocalMoveX(Transform& t, float end, float duration);
Tween LocalMoveY(Transform& t, float end, float duration);
Tween LocalMoveZ(Transform& t, float end, float duration);
Tween Scale(Transform& t, Vector3 end, float duration);
Tween Scale(Transform& t, float end, float duration);
// End rotation as Euler degrees (world / local).
Tween Rotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);

// Swings out by `punch` and back, `vibrato` swings per second (at least one); each swing back past the start
// reaches `elasticity` (0..1) of the swing out. Rotation punches are Euler degrees.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Jumps between random offsets, `vibrato` per second (at least one), never further than `strength` from the
// start on any axis; each next direction turns back by 180 degrees give or take `randomness`. With `fadeOut`
// the offsets shrink towards the end. Random offsets come from gd::Random, so runs stay deterministic.
Tween ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeRotation(Transform& t, float duration, float strength = 90, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true);
Tween ShakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true);

// Moves to `end` (world position) in `jumps` hops, each rising `power` above the straight path.
Tween Jump(Transform& t, Vector3 end, float power, int jumps, float duration);

}  // namespace gd::Tweens
