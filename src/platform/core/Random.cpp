/*
 * Turns one seed into repeatable numbers, ranges, points and identifiers. SplitMix expands the
 * 64-bit seed into four state words, and Next advances them for each draw. All callers share that
 * state, so adding, removing or reordering a draw anywhere changes every result after it until
 * InitState is called again.
 */
#include "platform/core/Random.h"

#include <cstdio>

namespace gd {
namespace {

std::uint64_t g_seed = 1;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: fast, small state, and the same sequence on every compiler (unlike <random>'s distributions).
std::uint64_t Next(std::array<std::uint64_t, 4>& s) {
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

}  // namespace

std::array<std::uint64_t, 4>& Random::S() {
  // Seeded from 1 like g_seed, so use without InitState gives the same sequence as InitState(1).
  static std::array<std::uint64_t, 4> state = [] {
    std::array<std::uint64_t, 4> s{};
    std::uint64_t x = 1;
    for (auto& v : s) v = SplitMix(x);
    return s;
  }();
  return state;
}

void Random::InitState(std::uint64_t seed) {
  g_seed = seed;
  std::uint64_t x = seed;
  for (auto& v : S()) v = SplitMix(x);
}

std::uint64_t Random::Seed() { return g_seed; }

std::uint32_t Random::NextU32() { return static_cast<std::uint32_t>(Next(S()) >> 32); }

float Random::Value() {
  // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened to 64 bits before subtracting, since b - a can overflow int, as from INT_MIN to
  // INT_MAX.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps the result uniform for spans that do not divide 2^64.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  // The limit is a multiple of span, so each remainder is equally likely. For span 10 it is
  // UINT64_MAX - 5, and the top six values are drawn again.
  do r = Next(S());
  while (r >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    // Points in the square's corners are thrown away, so the number of draws used varies from call
    // to call.
    float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

Guid Random::NewGuid() {
  Guid g{Next(S()), Next(S())};
  // Version 4, variant 1, as a standard random identifier has.
  g.hi = (g.hi & ~0xF000ull) | 0x4000ull;
  g.lo = (g.lo & ~(0xC000000000000000ull)) | 0x8000000000000000ull;
  return g;
}

std::string Guid::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

}  // namespace gd
