/*
 * Checks the easing curves against known values and the conversion between eases and their names.
 * Curves are sampled at both ends and at two points between, enough to tell an "in" shape from its
 * "out" mirror. Names are parsed in several spellings, then each ease up to InBounce is turned
 * into its name and back.
 */
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

namespace gd {
namespace {

TEST(Ease, ValuesAtChosenPoints) {
  // Expected values worked out from the standard curves (overshoot 1.70158).
  struct Case {
    Ease ease;
    float quarter, half;
  };
  // For example, OutQuad at a quarter is 1 - 0.75 * 0.75 = 0.4375. The Back curves leave the 0 to
  // 1 range on purpose, so results must not be clamped.
  const Case cases[] = {
      {Ease::Linear, 0.250000f, 0.500000f},    {Ease::OutQuad, 0.437500f, 0.750000f},
      {Ease::InQuad, 0.062500f, 0.250000f},    {Ease::InOutQuad, 0.125000f, 0.500000f},
      {Ease::OutBack, 0.817410f, 1.087697f},   {Ease::InBack, -0.064137f, -0.087698f},
      {Ease::OutCubic, 0.578125f, 0.875000f},  {Ease::InCubic, 0.015625f, 0.125000f},
      {Ease::OutSine, 0.382683f, 0.707107f},   {Ease::InSine, 0.076120f, 0.292893f},
      {Ease::InOutSine, 0.146447f, 0.500000f}, {Ease::OutCirc, 0.661438f, 0.866025f},
      {Ease::InCirc, 0.031754f, 0.133975f},    {Ease::OutBounce, 0.472656f, 0.765625f},
      {Ease::InBounce, 0.027344f, 0.234375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseName(c.ease));
    // The ends are compared exactly, unlike the points between, so an eased value starts and lands
    // without a rounding error.
    EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.quarter, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, ParsesContentNamesInEitherSpelling) {
  struct Case {
    const char* name;
    Ease ease;
  };
  const Case cases[] = {{"out-back", Ease::OutBack}, {"OutBack", Ease::OutBack},    {"in_out_sine", Ease::InOutSine},
                        {"LINEAR", Ease::Linear},    {"in-bounce", Ease::InBounce}, {"InOutQuad", Ease::InOutQuad},
                        {"out-circ", Ease::OutCirc}};
  for (const Case& c : cases) {
    Ease e = Ease::Linear;
    EXPECT_TRUE(ParseEase(c.name, e)) << c.name;
    EXPECT_EQ(e, c.ease) << c.name;
  }
  // A failed parse must leave the caller's value as it was, so a default set beforehand survives.
  Ease untouched = Ease::InCubic;
  EXPECT_FALSE(ParseEase("wobble", untouched));
  EXPECT_FALSE(ParseEase("", untouched));
  EXPECT_EQ(untouched, Ease::InCubic);

  // Relies on the enum running from 0 without gaps and on InBounce being last; an ease added after
  // it needs a new bound here.
  for (int i = 0; i <= static_cast<int>(Ease::InBounce); ++i) {
    Ease e = static_cast<Ease>(i), back = Ease::Linear;
    EXPECT_TRUE(ParseEase(EaseName(e), back)) << EaseName(e);
    EXPECT_EQ(back, e);
  }
}

}  // namespace
}  // namespace gd
