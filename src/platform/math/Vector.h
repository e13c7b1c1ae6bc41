// Small value types for positions, directions, UI coordinates and colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace gd {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// A pair of floats passed by value.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  // Compound forms go through the binary operators, so the arithmetic lives in one place.
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  // Exact comparison per component, with no tolerance; a vector holding NaN is not equal to
  // itself.
  constexpr bool operator==(const Vector2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // t is not clamped: 1.5 goes half the distance past b.
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root. Thresholds compared with it must be squared too: 1e-12 here stands for
  // a length of 1e-6.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // A vector too short to have a reliable direction becomes zero instead of being divided by
  // almost nothing. Callers that need a direction must check for that, as LookRotation does.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-6f ? *this / m : Vector3{};
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters, as swapping the arguments flips the sign. Cross(Up, Forward) is Right,
  // which LookRotation relies on to build its axes.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component, as for a size by a scale; the result is a vector, unlike
  // Dot.
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // Extrapolates when t is outside 0 to 1; LerpClamped stops at the ends.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 LerpClamped(Vector3 a, Vector3 b, float t) { return Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
  // Moves `from` towards `to` by at most `maxDelta` without overshooting.
  static Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDelta) {
    Vector3 d = to - from;
    float m = d.Magnitude();
    // Returning `to` itself makes arrival exact, so callers can test with ==. The second test
    // keeps a zero distance out of the division when maxDelta is negative. From 0 to 10 along z
    // with maxDelta 3 gives z = 3.
    if (m <= maxDelta || m < 1e-9f) return to;
    return from + d / m * maxDelta;
  }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
};

// Lets the scalar stand on the left as well.
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Defaults to opaque white; a three-argument color is opaque too.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;

  // Blends all four channels, alpha included, without clamping t. Halfway from Clear to White is
  // 0.5 in each channel, since Clear is black with zero alpha.
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace mathf {
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float LerpClamped(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Equal ends give 0 instead of a division by zero. Reversed ends work: a = 10, b = 0, v = 4 gives
// -6 / -10 = 0.6.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// The tolerance is absolute. Near 1000 neighbouring floats are about 6e-5 apart, so the default
// eps accepts only equal values there.
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }
// The difference b - a wrapped to [-180, 180).
inline float DeltaAngle(float a, float b) {
  // fmod keeps the sign of the difference, so one correction either way is enough. From 350 to 10:
  // -340 becomes 20. Exactly 180 becomes -180.
  float d = std::fmod(b - a, 360.0f);
  if (d < -180.0f) d += 360.0f;
  if (d >= 180.0f) d -= 360.0f;
  return d;
}
// Works on plain numbers; for angles it would not take the short way across 360.
inline float MoveTowards(float from, float to, float maxDelta) {
  if (std::fabs(to - from) <= maxDelta) return to;
  return from + (to > from ? maxDelta : -maxDelta);
}
// Sum of two 32-bit integers that stops at the type's limits instead of overflowing (money, keys, score).
inline int AddSaturated(int a, int b) {
  // The sum is formed in 64 bits, where two ints cannot overflow, and only then limited:
  // 2147483647 + 1 stays 2147483647.
  long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}
}  // namespace mathf

}  // namespace gd
