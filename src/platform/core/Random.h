// One seeded random source for the whole game, so a headless run is a pure function of its seed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/math/Vector.h"

namespace gd {

struct Guid {
  std::uint64_t hi = 0, lo = 0;
  constexpr auto operator<=>(const Guid&) const = default;
  std::string ToString() const;
};

class Random {
 public:
  static void InitState(std::uint64_t seed);
  static std::uint64_t Seed();

  // Uniform in [a, b], both ends included.
  static float Range(float a, float b);
  // Uniform in [a, b); returns a when b <= a.
  static int Range(int a, int b);
  // Uniform in [0, 1].
  static float Value();
  static Vector2 InsideUnitCircle();
  static Guid NewGuid();
  static std::uint32_t NextU32();

 private:
  static std::array<std::uint64_t, 4>& S();
};

}  // namespace gd
