/*
 * Computes eased progress from a curve and a linear progress, and converts curves to and from
 * their content names. Evaluate deals with the two ends first, so the formulas only see t between
 * 0 and 1. ParseEase and EaseName search the same table.
 */
#include "platform/tween/Ease.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/math/Vector.h"

namespace gd {
namespace {

constexpr float kBack = 1.70158f;

// Four parabolas, each reaching 1 where the next begins. The rebounds dip to 0.75, 0.9375 and
// 0.984375; at t = 2/d the second gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

struct Named {
  Ease ease;
  const char* name;
};
// A curve without a row here cannot be parsed, and EaseName would call it "linear".
constexpr Named kNames[] = {
    {Ease::Linear, "linear"},         {Ease::OutQuad, "out-quad"},      {Ease::InQuad, "in-quad"},
    {Ease::InOutQuad, "in-out-quad"}, {Ease::OutBack, "out-back"},      {Ease::InBack, "in-back"},
    {Ease::OutCubic, "out-cubic"},    {Ease::InCubic, "in-cubic"},      {Ease::OutSine, "out-sine"},
    {Ease::InSine, "in-sine"},        {Ease::InOutSine, "in-out-sine"}, {Ease::OutCirc, "out-circ"},
    {Ease::InCirc, "in-circ"},        {Ease::OutBounce, "out-bounce"},  {Ease::InBounce, "in-bounce"},
};

// Lower case without separators, so "InOutSine" and "in-out-sine" compare equal.
std::string Squash(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Returning the ends directly keeps them exact, free of rounding in sin, cos or the bounce
  // constants.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
      float u = t - 1;
      // At t = 0.5, u is -0.5 and the result is about 1.088: already past the end, before settling
      // back to 1.
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InBack:
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::OutCirc: {
      float u = t - 1;
      return std::sqrt(1 - u * u);
    }
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InBounce:
      // The out curve mirrored in time and value, so the small bounces come first.
      return 1 - OutBounce(1 - t);
  }
  return t;
}

bool ParseEase(std::string_view name, Ease& out) {
  std::string key = Squash(name);
  for (const Named& n : kNames) {
    // Both sides are squashed, so the table can keep its readable spelling.
    if (Squash(n.name) == key) {
      out = n.ease;
      return true;
    }
  }
  return false;
}

const char* EaseName(Ease ease) {
  for (const Named& n : kNames)
    if (n.ease == ease) return n.name;
  return "linear";
}

}  // namespace gd
