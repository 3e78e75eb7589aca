/*
 * Checks the colour replacement lookup, in which three source colours are paired by position with
 * three target colours and the first pair that matches and alters the colour decides.
 */
#include <gtest/gtest.h>

#include "filters/fxtint/ChangeColor.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

TEST(ChangeColor, TheFirstPairThatChangesSomethingWins) {
  const ColorPairs defaults = {{kRed, kGreen, kBlue}, {kRed, kGreen, kBlue}};
  // Matching is exact: 254, 0, 0 is not taken for red.
  const ColorPairs redToWhite = {{kRed, kGreen, kBlue}, {kWhite, kGreen, kBlue}};
  const ColorPairs chain = {{kRed, kBlue, kBlue}, {kBlue, kGreen, kBlue}};
  // Red is a source twice, and the earlier pair gives blue.
  const ColorPairs shared = {{kRed, kRed, kBlue}, {kBlue, kGreen, kBlue}};
  // The first pair maps red to itself and is passed over, so the second gives green.
  const ColorPairs firstIdle = {{kRed, kRed, kBlue}, {kRed, kGreen, kBlue}};
  struct Case {
    const ColorPairs* pairs;
    COLORREF in, out;
  } cases[] = {
      {&defaults, kRed, kRed},       {&defaults, kBlue, kBlue},
      {&redToWhite, kRed, kWhite},   {&redToWhite, RGB(254, 0, 0), RGB(254, 0, 0)},
      {&redToWhite, kGreen, kGreen}, {&chain, kRed, kBlue},  // looked up once: not on to green
      {&chain, kBlue, kGreen},       {&shared, kRed, kBlue},
      {&firstIdle, kRed, kGreen},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeColorLookup(*c.pairs, c.in), c.out) << std::hex << c.in;
}

}  // namespace
