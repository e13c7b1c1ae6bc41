// Ease curves: map a tween's progress t in [0, 1] to the eased progress. Standard Penner curves; the "back"
// curves overshoot by 1.70158. Every curve returns exactly 0 at t = 0 and exactly 1 at t = 1.
#pragma once

#include <string_view>

namespace gd {

enum class Ease {
  Linear,
  OutQuad,  // the default of every tween
  InQuad,
  InOutQuad,
  OutBack,
  InBack,
  OutCubic,
  InCubic,
  OutSine,
  InSine,
  InOutSine,
  OutCirc,
  InCirc,
  OutBounce,
  InBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

// Content names: "out-back", "OutBack", "out_back" and "outback" all name Ease::OutBack (case does not matter).
// False when the name is unknown; `out` is left alone then.
bool ParseEase(std::string_view name, Ease& out);
// The content name, e.g. "out-back".
const char* EaseName(Ease ease);

}  // namespace gd
