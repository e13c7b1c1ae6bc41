/*
 * Builds tweens that drive a Transform, each made on the current manager and targeted at its
 * transform by Aimed. Whole-vector and rotation moves give the manager's To a getter and a setter;
 * single axes, punches, shakes and jumps hand it a TweenBody through Custom. The manager calls a
 * body's Begin once when play starts, to capture the start value, and then Apply with the eased
 * and the raw progress. Bodies and lambdas hold the transform by address, so it has to outlive the
 * tween or be forgotten first.
 */
#include "platform/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/engine/Current.h"
#include "platform/tween/TweenManager.h"

namespace gd::Tweens {
namespace {

TweenManager& Manager() { return CurrentTweens(); }

// The target is what KillAll and Forget match on; without it, Forget(&t) would miss the tween,
// which would go on writing to the transform.
Tween Aimed(Tween tween, Transform& t) { return tween.SetTarget(&t); }

// One axis of a vector property; the other axes keep whatever they hold at each update. A body of its own rather
// than a getter and setter: their captures would not fit a std::function without a heap block.
using GetVector = Vector3 (*)(const Transform&);
using PutVector = void (*)(Transform&, Vector3);

// Apply reads the whole vector afresh and replaces one component, so MoveX and MoveY can run side
// by side on one transform without undoing each other.
class AxisBody final : public TweenBody {
 public:
  AxisBody(Transform& t, int axis, float end, GetVector get, PutVector put)
      : _t(&t), _axis(axis), _get(get), _put(put), _to(end), _end(end) {}

  void Begin(bool relative) override {
    Vector3 v = _get(*_t);
    _from = Component(v);
    // _end keeps the argument as given and _to the resolved goal: from x = 2 with end 5, an
    // absolute move stops at 5 and a relative one at 7.
    _to = relative ? _from + _end : _end;
  }
  // The ends are written as given, not as an eased approximation.
  void Apply(float eased, float t) override {
    // The ends are chosen by the raw t, because an overshooting ease can take eased past 1 in the
    // middle of the move.
    const float value = t >= 1 ? _to : t <= 0 ? _from : _from + (_to - _from) * eased;
    Vector3 v = _get(*_t);
    Component(v) = value;
    _put(*_t, v);
  }

 private:
  float& Component(Vector3& v) const { return _axis == 0 ? v.x : _axis == 1 ? v.y : v.z; }

  Transform* _t;
  int _axis;
  GetVector _get;
  PutVector _put;
  float _from = 0, _to, _end;
};

Tween Axis(Transform& t, int axis, float end, float duration, GetVector get, PutVector put) {
  return Aimed(Manager().Custom(std::make_unique<AxisBody>(t, axis, end, get, put), duration), t);
}

Vector3 WorldPosition(const Transform& t) { return t.position(); }
void PutWorldPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 LocalPosition(const Transform& t) { return t.localPosition(); }
void PutLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }

// A local position, rotation or scale moved by an offset from the value it had when the tween started.
enum class Property { Position, Rotation, Scale };

// Writes start plus offset each time instead of adding to the current value, so rounding does not
// pile up from frame to frame. Begin ignores the relative flag: the curve is an offset either way.
class OffsetBody : public TweenBody {
 public:
  OffsetBody(Transform& t, Property property) : _t(&t), _property(property) {}

  void Begin(bool) override {
    // For a rotation this picks up the scale, which Put does not read in that case; it works from
    // _startRotation.
    _startVector = _property == Property::Position ? _t->localPosition() : _t->localScale();
    _startRotation = _t->localRotation();
  }

 protected:
  void Put(Vector3 offset) {
    switch (_property) {
      case Property::Position:
        _t->SetLocalPosition(_startVector + offset);
        break;
      case Property::Scale:
        _t->SetLocalScale(_startVector + offset);
        break;
      case Property::Rotation:
        // A zero offset writes the stored start rotation itself, so the product's rounding cannot
        // leave the transform slightly off from where it began.
        _t->SetLocalRotation(offset == Vector3::Zero() ? _startRotation : _startRotation * Quaternion::Euler(offset));
        break;
    }
  }

 private:
  Transform* _t;
  Property _property;
  Vector3 _startVector;
  Quaternion _startRotation;
};

class PunchBody final : public OffsetBody {
 public:
  // _swings counts half-swings: vibrato 10 over 0.5 s gives 10 * 0.5 * 2 = 10. Negative vibrato or
  // duration counts as 0, and the minimum of one keeps Apply from dividing by zero.
  PunchBody(Transform& t, Property property, Vector3 punch, float duration, int vibrato, float elasticity)
      : OffsetBody(t, property),
        _punch(punch),
        _swings(std::max(1L, std::lround(std::max(vibrato, 0) * std::max(duration, 0.0f) * 2.0f))),
        _elasticity(std::clamp(elasticity, 0.0f, 1.0f)) {}

  void Apply(float, float t) override {
    if (t <= 0 || t >= 1) {
      Put(Vector3::Zero());
      return;
    }
    // Half-swings of a sine that shrink linearly; the swings back (odd ones) are scaled by the elasticity.
    float x = t * static_cast<float>(_swings);
    // With 4 half-swings, t = 0.375 gives x = 1.5 and k = 1: amplitude 0.75 times the elasticity,
    // and a sine of -1, so the value is on the far side of the start. At t = 0.625, x = 2.5 and k
    // = 2 give half the punch on the near side.
    float k = std::floor(x);
    float amplitude = 1.0f - k / static_cast<float>(_swings);
    if (static_cast<long>(k) % 2 == 1) amplitude *= _elasticity;
    Put(_punch * (std::sin(kPi * x) * amplitude));
  }

 private:
  Vector3 _punch;
  long _swings;
  float _elasticity;
};

// A uniform height z with a uniform angle around the axis spreads directions evenly over the unit
// sphere. The max keeps rounding from putting a negative number under the root.
Vector3 RandomDirection() {
  float z = Random::Range(-1.0f, 1.0f);
  float a = Random::Range(0.0f, 2.0f * kPi);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// The path is drawn in the constructor, so the Random calls happen when the tween is created, not
// when it starts, and each loop replays the same points.
class ShakeBody final : public OffsetBody {
 public:
  ShakeBody(Transform& t, Property property, float duration, Vector3 strength, int vibrato, float randomness,
            bool fadeOut)
      : OffsetBody(t, property) {
    // Vibrato 10 over 0.5 s gives 5 shakes, so 7 points and 6 equal stretches of time between
    // them.
    long shakes = std::max(1L, std::lround(std::max(vibrato, 0) * std::max(duration, 0.0f)));
    // Start, the shake points, and back to the start.
    _points.reserve(static_cast<std::size_t>(shakes) + 2);
    _points.push_back(Vector3::Zero());
    Vector3 direction = RandomDirection();
    for (long i = 0; i < shakes; ++i) {
      if (i > 0) {
        // The turning axis is made perpendicular to the current direction. If the random vector is
        // parallel to it the cross product vanishes, so Up is tried, and Right serves when the
        // direction itself is vertical.
        Vector3 axis = Vector3::Cross(direction, RandomDirection()).Normalized();
        if (axis == Vector3::Zero()) axis = Vector3::Cross(direction, Vector3::Up()).Normalized();
        if (axis == Vector3::Zero()) axis = Vector3::Right();
        float turn = Random::Range(-randomness, randomness);
        direction = (Quaternion::AngleAxis(turn, axis) * -direction).Normalized();
      }
      // For 5 shakes the fade runs 1, 0.8, 0.6, 0.4, 0.2; the closing zero point then brings the
      // value home.
      float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
      Vector3 p = Vector3::Scale(direction, strength) * fade;
      // Rounding in the rotation must not push a point past the strength.
      p = {std::clamp(p.x, -std::fabs(strength.x), std::fabs(strength.x)),
           std::clamp(p.y, -std::fabs(strength.y), std::fabs(strength.y)),
           std::clamp(p.z, -std::fabs(strength.z), std::fabs(strength.z))};
      _points.push_back(p);
    }
    _points.push_back(Vector3::Zero());
  }

  void Apply(float, float t) override {
    if (t <= 0 || t >= 1) {
      Put(Vector3::Zero());
      return;
    }
    float x = t * static_cast<float>(_points.size() - 1);
    auto k = static_cast<std::size_t>(x);
    // For t just below 1 the float product can round up to the last index; the cap keeps _points[k
    // + 1] inside the list.
    k = std::min(k, _points.size() - 2);
    Put(Vector3::Lerp(_points[k], _points[k + 1], x - static_cast<float>(k)));
  }

 private:
  std::vector<Vector3> _points;
};

class JumpBody final : public TweenBody {
 public:
  JumpBody(Transform& t, Vector3 end, float power, int jumps)
      : _t(&t), _end(end), _power(power), _jumps(std::max(jumps, 1)) {}

  // The start is read in world space when play begins, so in a sequence a jump sets off from
  // wherever the earlier tweens left the transform.
  void Begin(bool relative) override {
    _start = _t->position();
    _to = relative ? _start + _end : _end;
  }
  void Apply(float eased, float t) override {
    if (t >= 1) {
      _t->SetPosition(_to);
      return;
    }
    Vector3 p = Vector3::Lerp(_start, _to, eased);
    // Each hop is a parabola over its share of the time, peaking at the power halfway.
    float x = t * static_cast<float>(_jumps);
    // f is the progress within the current hop. With power 2 and 3 jumps, t = 0.5 gives x = 1.5
    // and f = 0.5, so y rises by 2 * 4 * 0.5 * 0.5 = 2, the top of the second hop.
    float f = x - std::floor(x);
    p.y += _power * 4.0f * f * (1.0f - f);
    _t->SetPosition(p);
  }

 private:
  Transform* _t;
  Vector3 _end, _start, _to;
  float _power;
  int _jumps;
};

Tween Shake(Transform& t, Property property, float duration, Vector3 strength, int vibrato, float randomness,
            bool fadeOut) {
  return Aimed(
      Manager().Custom(std::make_unique<ShakeBody>(t, property, duration, strength, vibrato, randomness, fadeOut),
                       duration),
      t);
}

Tween Punch(Transform& t, Property property, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Aimed(
      Manager().Custom(std::make_unique<PunchBody>(t, property, punch, duration, vibrato, elasticity), duration), t);
}

}  // namespace

Tween Move(Transform& t, Vector3 end, float duration) {
  // Capturing the reference parameter binds to the caller's Transform, not to a local, so the
  // lambdas remain usable after this function returns.
  return Aimed(Manager().To([&t] { return t.position(); }, [&t](Vector3 v) { t.SetPosition(v); }, end, duration), t);
}
Tween MoveX(Transform& t, float end, float duration) {
  return Axis(t, 0, end, duration, WorldPosition, PutWorldPosition);
}
Tween MoveY(Transform& t, float end, float duration) {
  return Axis(t, 1, end, duration, WorldPosition, PutWorldPosition);
}
Tween MoveZ(Transform& t, float end, float duration) {
  return Axis(t, 2, end, duration, WorldPosition, PutWorldPosition);
}

Tween LocalMove(Transform& t, Vector3 end, float duration) {
  return Aimed(
      Manager().To([&t] { return t.localPosition(); }, [&t](Vector3 v) { t.SetLocalPosition(v); }, end, duration), t);
}
Tween LocalMoveX(Transform& t, float end, float duration) {
  return Axis(t, 0, end, duration, LocalPosition, PutLocalPosition);
}
Tween LocalMoveY(Transform& t, float end, float duration) {
  return Axis(t, 1, end, duration, LocalPosition, PutLocalPosition);
}
Tween LocalMoveZ(Transform& t, float end, float duration) {
  return Axis(t, 2, end, duration, LocalPosition, PutLocalPosition);
}

Tween Scale(Transform& t, Vector3 end, float duration) {
  return Aimed(Manager().To([&t] { return t.localScale(); }, [&t](Vector3 v) { t.SetLocalScale(v); }, end, duration),
               t);
}
Tween Scale(Transform& t, float end, float duration) { return Scale(t, Vector3{end, end, end}, duration); }

// FullAngle tweens the Euler angles as plain numbers, while Shortest tweens quaternions. An end of
// (0, 360, 0) from no rotation is therefore a whole turn in the first and no movement in the
// second, where both ends are the same rotation.
Tween Rotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode) {
  if (mode == RotateMode::FullAngle)
    return Aimed(
        Manager().To([&t] { return t.eulerAngles(); }, [&t](Vector3 e) { t.SetEulerAngles(e); }, endEuler, duration),
        t);
  return Aimed(Manager().To([&t] { return t.rotation(); }, [&t](Quaternion q) { t.SetRotation(q); },
                            Quaternion::Euler(endEuler), duration),
               t);
}

// The mode also decides what SetRelative does: FullAngle adds the angles component by component,
// Shortest multiplies the start rotation by the end rotation.
Tween LocalRotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode) {
  if (mode == RotateMode::FullAngle)
    return Aimed(Manager().To([&t] { return t.localEulerAngles(); }, [&t](Vector3 e) { t.SetLocalEulerAngles(e); },
                              endEuler, duration),
                 t);
  return Aimed(Manager().To([&t] { return t.localRotation(); }, [&t](Quaternion q) { t.SetLocalRotation(q); },
                            Quaternion::Euler(endEuler), duration),
               t);
}

Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Punch(t, Property::Position, punch, duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Punch(t, Property::Scale, punch, duration, vibrato, elasticity);
}
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Punch(t, Property::Rotation, punch, duration, vibrato, elasticity);
}

Tween ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Position, duration, strength, vibrato, randomness, fadeOut);
}
// A single strength becomes the same limit on x, y and z, so the offset can be longer than it
// along a diagonal.
Tween ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Position, duration, {strength, strength, strength}, vibrato, randomness, fadeOut);
}
Tween ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Rotation, duration, strength, vibrato, randomness, fadeOut);
}
Tween ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Rotation, duration, {strength, strength, strength}, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Scale, duration, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, Property::Scale, duration, {strength, strength, strength}, vibrato, randomness, fadeOut);
}

Tween Jump(Transform& t, Vector3 end, float power, int jumps, float duration) {
  return Aimed(Manager().Custom(std::make_unique<JumpBody>(t, end, power, jumps), duration), t);
}

}  // namespace gd::Tweens
