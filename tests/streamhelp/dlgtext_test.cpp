// The dialogs' numbers and texts: strict decimal reading, two-decimal texts, slider positions.
#include "streamhelp/dlgtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

using namespace kv::sndweave;

// The longest leading part that forms a decimal number counts. An exponent without digits is
// dropped, so "2e+" is 2, and the comma ends "1,5" at 1.
TEST(DialogText, LevelsReadAsDecimalNumbersOnly) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"0.29", 0.29},  {"  -1.5", -1.5}, {"\t+2", 2.0},   {"3.", 3.0},       {".5", 0.5},       {"1e2", 100.0},
      {"1E-2x", 0.01}, {"2e", 2.0},      {"2e+", 2.0},    {"7.25abc", 7.25}, {"", 0.0},         {"-", 0.0},
      {".", 0.0},      {"abc", 0.0},     {"nan", 0.0},    {"-inf", 0.0},     {"infinity", 0.0}, {"0x10", 0.0},
      {"0x1p3", 0.0},  {"1,5", 1.0},     {"1e-400", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLevel(c.text), c.value);
  }
  // Overflow gives a signed infinity here; keeping it within a dialog's limits is left to a later
  // clamp.
  EXPECT_EQ(ParseLevel("1e999"), HUGE_VAL);
  EXPECT_EQ(ParseLevel("-1e999"), -HUGE_VAL);
  EXPECT_EQ(ParseLevel(nullptr), 0.0);
}

TEST(DialogText, MillisecondsSaturate) {
  EXPECT_EQ(ParseMilliseconds(" \t42ms"), 42);
  EXPECT_EQ(ParseMilliseconds("-0"), 0);
  EXPECT_EQ(ParseMilliseconds("2147483647"), INT32_MAX);
  // The first value past the limit must give the same result as the limit itself.
  EXPECT_EQ(ParseMilliseconds("2147483648"), INT32_MAX);
  EXPECT_EQ(ParseMilliseconds("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseMilliseconds("-123456789012345678901234567890"), INT32_MIN);
  EXPECT_EQ(ParseMilliseconds("\n5"), 0);  // only blanks and tabs are skipped
  EXPECT_EQ(ParseMilliseconds(""), 0);
}

// Two decimals with a point whatever the locale; every 16-bit position shows as p / 100.
TEST(DialogText, TextsAndPositions) {
  EXPECT_EQ(FormatLevel(0.29), "0.29");
  EXPECT_EQ(FormatLevel(-1.0), "-1.00");
  EXPECT_EQ(FormatLevel(5.0), "5.00");
  EXPECT_EQ(FormatLevel(0.125), "0.12");  // the nearest, ties to even as printf does
  // 0.29 * 100 is slightly below 29 in binary and is cut toward zero, on the negative side as
  // well.
  EXPECT_EQ(SliderPosition(0.29), 28);
  EXPECT_EQ(SliderPosition(-0.29), -28);
  EXPECT_EQ(SliderPosition(5.0), 500);
  EXPECT_EQ(SliderPosition(1e9), 32767);
  EXPECT_EQ(ClampLevel(9, 0, 5), 5);
  EXPECT_EQ(ClampLevel(-9, 0, 5), 0);
  char expected[32];
  for (int p = -32768; p <= 32767; ++p) {
    std::snprintf(expected, sizeof expected, "%d.%02d", p / 100, std::abs(p % 100));
    // Integer division loses the sign between -99 and -1: for p = -5 the format gives "0.05", so
    // the minus is added here. For p = -250 it already gives "-2.50".
    std::string want = (p < 0 && p > -100) ? std::string("-") + expected : expected;
    ASSERT_EQ(FormatLevel(PositionLevel(p)), want) << p;
  }
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  // setlocale returns null where this locale is not installed, and the two checks are then
  // skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(FormatLevel(0.5), "0.50");
    EXPECT_EQ(ParseLevel("0.5"), 0.5);
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
