/*
 * Checks time values held as hours, minutes, seconds and ticks, with a sign flag and a rate that
 * says how many units make a second. The tests go from construction through arithmetic and unit
 * conversion to text. Most compare all the stored fields at once through FieldsOf, because
 * equality of the values themselves ignores the rate. Expected tick counts are fractions of kTop,
 * the ticks in one second.
 */
#include "engine/CMTimeValue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Fields = std::array<LONG, 6>;  // hours, minutes, seconds, ticks, rate, negative

// Component 4 is left out because it is derived: the units within the second, worked out from
// ticks and rate. The rate takes its place in the array.
Fields FieldsOf(const CMTimeValue& t) {
  return {t.GetComponent(0), t.GetComponent(1), t.GetComponent(2), t.GetComponent(3), t.GetRate(), t.GetComponent(5)};
}

// Makes the two inherited helpers public, so that the tests can call them directly without going
// through an operator.
struct Exposed : CMTimeValue {
  using CMTimeValue::CommonRate;
  using CMTimeValue::FromTicks;
};

// Ticks in one second, and also the highest rate accepted. Half a second is therefore 661500000
// ticks, and one unit at rate 30 is 44100000.
constexpr LONG kTop = 1323000000;
// Written as a subtraction because 2147483648 does not fit a 32-bit integer, so its negation would
// not be a LONG constant.
constexpr LONG kLongMin = -2147483647 - 1;

TEST(CMTimeValue, ConstructorsNormalise) {
  struct Case {
    LONG h, m, s, units, rate;
    Fields expected;
  };
  // Units beyond one second carry upwards: 22050 * 61 + 11025 units at 22050 are 61.5 s, stored as
  // 1 min, 1 s and half of kTop. The cap touches the hours alone, so 300 h 1 min 1 s becomes
  // 208:01:01. For kLongMin, 2^31 s is 596523 h 14 min 8 s, which leaves 208:14:08 with the flag
  // set.
  const Case cases[] = {
      {0, 0, 90, 0, 1, {0, 1, 30, 0, 1, 0}},
      {0, 0, 0, 45, 30, {0, 0, 1, 661500000, 30, 0}},  // 1.5 s
      {0, 0, 0, 22050 * 61 + 11025, 22050, {0, 1, 1, 661500000, 22050, 0}},
      {0, 0, 0, 1, 11, {0, 0, 0, 120272727, 11, 0}},  // 1/11 s truncated to ticks
      {0, 0, 0, 3, 0, {0, 0, 3, 0, 1, 0}},            // bad rates are stored as 1
      {0, 0, 0, 3, -5, {0, 0, 3, 0, 1, 0}},
      {0, 0, 0, 3, 2000000000, {0, 0, 3, 0, 1, 0}},
      {-1, 30, 0, 0, 25, {1, 30, 0, 0, 25, 1}},  // minus 1:30:00
      {-1, -2, 0, 0, 1, {1, 2, 0, 0, 1, 1}},     // the flag is set, not toggled
      {0, 0, 0, -1, kTop, {0, 0, 0, 1, kTop, 1}},
      {0, 0, 300 * 3600, 0, 1, {208, 0, 0, 0, 1, 0}},  // the hour cap
      {0, 0, 300 * 3600 + 61, 0, 1, {208, 1, 1, 0, 1, 0}},
      {0, 0, kLongMin, 0, 1, {208, 14, 8, 0, 1, 1}},  // 2^31 s, negated without overflow
      {0, 59, 59, 30, 30, {1, 0, 0, 0, 30, 0}},       // carries ripple to the hours
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsOf(CMTimeValue(c.h, c.m, c.s, c.units, c.rate)), c.expected)
        << c.h << " " << c.m << " " << c.s << " " << c.units << " " << c.rate;
  }
  EXPECT_EQ(FieldsOf(CMTimeValue()), (Fields{0, 0, 0, 0, 1, 0}));
  // A single argument is the rate, not an amount of time: the value is zero.
  EXPECT_EQ(FieldsOf(CMTimeValue(44100)), (Fields{0, 0, 0, 0, 44100, 0}));
  EXPECT_EQ(FieldsOf(CMTimeValue(45, 30)), (Fields{0, 0, 1, 661500000, 30, 0}));
  CMTimeValue negative(-15, 30);
  EXPECT_EQ(FieldsOf(CMTimeValue(negative)), FieldsOf(negative));
  CMTimeValue assigned;
  assigned = negative;
  EXPECT_EQ(FieldsOf(assigned), (Fields{0, 0, 0, 661500000, 30, 1}));
}

TEST(CMTimeValue, CommonRateTakesTheLargerDivisorOrTheProduct) {
  struct Case {
    LONG a, b, expected;
  };
  // When the smaller rate divides the larger, the larger serves both: 22050 / 15 = 1470. Otherwise
  // the product is used if it divides kTop, as 25 * 30 = 750 does and 8000 * 11025 = 88200000
  // does, 15 times. Failing that, the result is kTop.
  const Case cases[] = {
      {30, 30, 30},         {15, 22050, 22050},      {22050, 15, 22050}, {44100, 30, 44100}, {25, 30, 750},
      {24, 25, 600},        {8000, 11025, 88200000}, {7, 11, kTop},  // 77 does not divide 1,323,000,000
      {30000, 50000, kTop},                                          // the product is above the top rate
      {1, kTop, kTop},
  };
  for (const Case& c : cases) EXPECT_EQ(Exposed::CommonRate(c.a, c.b), c.expected) << c.a << " " << c.b;
  // Sums and differences carry the common rate; their ticks are not converted.
  EXPECT_EQ((CMTimeValue(1, 25) + CMTimeValue(1, 30)).GetRate(), 750);
  EXPECT_EQ((CMTimeValue(1, 7) - CMTimeValue(1, 11)).GetRate(), kTop);
  // Each operand was already truncated to whole ticks when it was built, 1/7 s to 189000000 and
  // 1/11 s to 120272727, and the sum adds exactly those counts.
  EXPECT_EQ((CMTimeValue(1, 7) + CMTimeValue(1, 11)).GetComponent(3), 189000000 + 120272727);
}

TEST(CMTimeValue, AdditionSubtractionAndCarries) {
  // One second minus one second, written at two rates: the result is zero with the flag clear, and
  // it takes the larger rate because 15 divides 22050.
  CMTimeValue zero = CMTimeValue(15, 15) - CMTimeValue(22050, 22050);
  EXPECT_EQ(FieldsOf(zero), (Fields{0, 0, 0, 0, 22050, 0}));
  EXPECT_TRUE(zero == CMTimeValue());

  struct Case {
    CMTimeValue a, b;
    bool subtract;
    Fields expected;
  };
  // Borrows and carries cross every field: -1 h + 30 s has to come out as minus 59:30, not as
  // minus one hour with 30 s beside it. The last case adds up to 300 h and meets the same cap as
  // the constructors.
  const Case cases[] = {
      {CMTimeValue(2, 2), CMTimeValue(5, 2), true, {0, 0, 1, 661500000, 2, 1}},     // 1 - 2.5 = -1.5 s
      {CMTimeValue(119, 2), CMTimeValue(3, 4), false, {0, 1, 0, 330750000, 4, 0}},  // 59.5 + 0.75
      {CMTimeValue(0, 59, 59, 0, 1), CMTimeValue(1, 1), false, {1, 0, 0, 0, 1, 0}},
      {CMTimeValue(-1, 0, 0, 0, 1), CMTimeValue(30, 1), false, {0, 59, 30, 0, 1, 1}},  // -1 h + 30 s
      {CMTimeValue(-3, 1), CMTimeValue(-2, 1), true, {0, 0, 1, 0, 1, 1}},
      {CMTimeValue(200, 0, 0, 0, 1), CMTimeValue(100, 0, 0, 0, 1), false, {208, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    CMTimeValue r = c.subtract ? c.a - c.b : c.a + c.b;
    EXPECT_EQ(FieldsOf(r), c.expected);
  }
  CMTimeValue sum(1, 30);
  // One unit at rate 30 is a whole number of ticks, so 1 + 29 units make exactly one second with
  // no tick left over.
  sum += CMTimeValue(29, 30);
  EXPECT_EQ(FieldsOf(sum), (Fields{0, 0, 1, 0, 30, 0}));
}

TEST(CMTimeValue, MultiplicationAndDivisionKeepTheRate) {
  const CMTimeValue oneAndHalf(45, 30);
  EXPECT_EQ(FieldsOf(oneAndHalf * 3), (Fields{0, 0, 4, 661500000, 30, 0}));
  EXPECT_EQ(FieldsOf(3 * oneAndHalf), (Fields{0, 0, 4, 661500000, 30, 0}));
  EXPECT_EQ(FieldsOf(oneAndHalf * -2), (Fields{0, 0, 3, 0, 30, 1}));
  EXPECT_EQ(FieldsOf(oneAndHalf * 0), (Fields{0, 0, 0, 0, 30, 0}));
  EXPECT_EQ(FieldsOf(CMTimeValue(0, 0, 4, 15, 30) / 3), (Fields{0, 0, 1, 661500000, 30, 0}));
  EXPECT_EQ(FieldsOf(oneAndHalf / -3), (Fields{0, 0, 0, 661500000, 30, 1}));
  EXPECT_EQ(FieldsOf(oneAndHalf / 0), (Fields{0, 0, 0, 0, 1, 0}));  // zero at rate 1
  // Less than one tick, negative: zero with the flag clear.
  EXPECT_EQ(FieldsOf(CMTimeValue(-1, kTop) / 2), (Fields{0, 0, 0, 0, kTop, 0}));
  EXPECT_EQ(FieldsOf(Exposed::FromTicks(-0.5)), (Fields{0, 0, 0, 0, kTop, 0}));
  EXPECT_EQ(FieldsOf(Exposed::FromTicks(-2.0 * kTop)), (Fields{0, 0, 2, 0, kTop, 1}));
}

TEST(CMTimeValue, DivisionByAUnitCountsTruncatesAndClamps) {
  const CMTimeValue frame(1, 30);
  struct Case {
    CMTimeValue value, unit;
    LONG expected;
  };
  // The result is a plain count, cut toward zero on both sides: 10 / 3 gives 3 and -10 / 3 gives
  // -3. With a unit of one tick, 200 hours exceed a LONG, and the count stops at 2147483647 or at
  // its negative, one above the lowest LONG.
  const Case cases[] = {
      {CMTimeValue(10, 1), frame, 300},
      {CMTimeValue(-1, 1), frame, -30},
      {CMTimeValue(10, 1), CMTimeValue(3, 1), 3},
      {CMTimeValue(-10, 1), CMTimeValue(3, 1), -3},
      {CMTimeValue(10, 1), CMTimeValue(), 0},  // a zero unit
      {CMTimeValue(10, 1), CMTimeValue(0, 30), 0},
      {CMTimeValue(200, 0, 0, 0, 1), CMTimeValue(1, kTop), 2147483647},
      {CMTimeValue(-200, 0, 0, 0, 1), CMTimeValue(1, kTop), -2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value / c.unit, c.expected);
}

TEST(CMTimeValue, UnitsRoundTripAtTheStandardRates) {
  // Each of these rates divides kTop, so a unit is a whole number of ticks and nothing is lost on
  // the way back. The counts sit on both sides of a full second, then just past a minute and an
  // hour, to exercise the carries.
  for (LONG rate : {8000, 11025, 22050, 44100, 15, 24, 25, 30}) {
    for (LONG n : {0, 1, 7, rate - 1, rate, 61 * rate + 3, 3600 * rate + 1}) {
      CMTimeValue t(n, rate);
      EXPECT_EQ(t / CMTimeValue(1, rate), n) << n << " at " << rate;
      EXPECT_EQ(t.GetUnits(), n) << n << " at " << rate;
      CMTimeValue set(rate);
      set.SetUnits(n);
      EXPECT_EQ(FieldsOf(set), FieldsOf(t)) << n << " at " << rate;
    }
  }
}

TEST(CMTimeValue, UnitsComponentsAndRates) {
  // 20 hours of single ticks are far more than a LONG holds, so the count is clamped.
  EXPECT_EQ(CMTimeValue(20, 0, 0, 0, kTop).GetUnits(), 2147483647);
  EXPECT_EQ(CMTimeValue(-75, 30).GetUnits(), -75);
  // 75 units at rate 30 are 2.5 s, which leaves 15 units within the second. Indexes outside 0 to 5
  // give 0.
  EXPECT_EQ(CMTimeValue(75, 30).GetComponent(4), 15);
  EXPECT_EQ(CMTimeValue(75, 30).GetComponent(6), 0);
  EXPECT_EQ(CMTimeValue(75, 30).GetComponent(-1), 0);

  CMTimeValue capped(1);
  capped.SetUnits(300 * 3600);
  EXPECT_EQ(FieldsOf(capped), (Fields{208, 0, 0, 0, 1, 0}));
  CMTimeValue exact(7);
  exact.SetUnits(10);  // 1 s and 3/7 s; 7 divides the tick rate
  EXPECT_EQ(FieldsOf(exact), (Fields{0, 0, 1, 567000000, 7, 0}));

  // SetUnits keeps the sign: a negative zero compares equal to zero.
  CMTimeValue negative(-15, 30);
  negative.SetUnits(0);
  EXPECT_EQ(negative.GetComponent(5), 1);
  EXPECT_TRUE(negative == CMTimeValue());

  // SetRate leaves the ticks; only the conversions to units change.
  CMTimeValue t(75, 30);
  t.SetRate(15);
  EXPECT_EQ(FieldsOf(t), (Fields{0, 0, 2, 661500000, 15, 0}));
  // 2.5 s at rate 15 are 37.5 units, truncated to 37.
  EXPECT_EQ(t.GetUnits(), 37);
  t.SetRate(0);
  EXPECT_EQ(t.GetRate(), 1);
  t.SetRate(kTop + 1);
  EXPECT_EQ(t.GetRate(), 1);

  // Comparisons ignore the rate.
  EXPECT_TRUE(CMTimeValue(15, 15) == CMTimeValue(22050, 22050));
  EXPECT_TRUE(CMTimeValue(1, 30) < CMTimeValue(1, 25));
  EXPECT_TRUE(CMTimeValue(-1, 30) < CMTimeValue());
  // 2/30 s and 1/15 s are both 88200000 ticks, while 1/16 s is 82687500.
  EXPECT_TRUE(CMTimeValue(2, 30) >= CMTimeValue(1, 15));
  EXPECT_TRUE(CMTimeValue(2, 30) <= CMTimeValue(1, 15));
  EXPECT_TRUE(CMTimeValue(2, 30) != CMTimeValue(1, 16));
  EXPECT_TRUE(CMTimeValue(2, 30) > CMTimeValue(1, 16));
}

TEST(CMTimeValue, TextForms) {
  struct Case {
    CMTimeValue value;
    const char* before;
    const char* bracketed;
    const char* clock;
  };
  // The bracketed form drops leading hours and minutes that are zero; its last number is units
  // within the second, not ticks. The clock form has fixed two-digit minutes, seconds and units.
  const Case cases[] = {
      {CMTimeValue(75, 30), "", "<2 : 15>", "00 : 02 : 15"},
      {CMTimeValue(0, 1, 2, 0, 30), "", "<1 : 2 : 0>", "01 : 02 : 00"},
      {CMTimeValue(1, 2, 3, 4, 30), "", "<1 : 2 : 3 : 4>", "02 : 03 : 04"},  // the clock hides hours
      {CMTimeValue(-15, 30), "", "-<0 : 15>", "00 : 00 : 15"},               // and the sign
      {CMTimeValue(75, 30), "at ", "at <2 : 15>", "at 00 : 02 : 15"},        // both append
      {CMTimeValue(-15, 30), "at ", "-<0 : 15>", "at 00 : 00 : 15"},         // a negative value starts anew
  };
  for (const Case& c : cases) {
    // Each form gets its own copy of the starting text, since a shared string would carry the
    // first result into the second.
    CString text = c.before;
    c.value.Format(text);
    EXPECT_STREQ(text, c.bracketed);
    CString clock = c.before;
    c.value.FormatClock(clock);
    EXPECT_STREQ(clock, c.clock);
  }
}

}  // namespace
