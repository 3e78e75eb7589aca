#include "platform/kernel/misc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/testsupport/clock_seam.h"
#include "platform/testsupport/debug_seam.h"

namespace {

// The product is rounded, not cut: 10 * 20 / 3 is 66.67 and gives 67, while -5 * 1 / 2 is -2.5 and
// gives -3. Division by zero and a quotient outside int both give -1. INT_MAX * 2 / 2 must still
// give INT_MAX, so the product needs more than 32 bits.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {10, 10, 3, 33},
      {10, 20, 3, 67},
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {5, 1, -2, -3},
      {7, 1, 4, 2},
      {6, 1, 4, 2},
      {-6, 1, 4, -2},
      {-7, 1, 4, -2},
      {0, 100, 7, 0},
      {1, 1, 0, -1},
      {0, 0, 0, -1},
      {INT_MAX, 2, 2, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1},
      {INT_MIN, 2, 2, INT_MIN},
      {65536, 65536, 65536, 65536},
      {320, 240, 160, 480},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(Version, IsThreeTen) {
  EXPECT_EQ(GetVersion(), 0x030Au);
  UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // SetErrorMode returns the previous mode, so this call checks the one above and puts the old
  // mode back.
  EXPECT_EQ(SetErrorMode(old), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

TEST(Strings, Helpers) {
  char buf[16];
  // The size counts the terminating NUL, so 6 leaves room for five characters.
  EXPECT_EQ(lstrcpyn(buf, "truncated text", 6), buf);
  EXPECT_STREQ(buf, "trunc");
  lstrcpy(buf, "ab");
  lstrcat(buf, "cd");
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(lstrlen(buf), 4);
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcmp("Frames", "Frames"), 0);
  EXPECT_NE(lstrcmp("Frames", "frames"), 0);
  EXPECT_EQ(lstrcmpi("Frames", "fRAMES"), 0);
  EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
  EXPECT_GT(lstrcmp("b", "a"), 0);
  EXPECT_EQ(_strnicmp("ABCx", "abcy", 3), 0);
  EXPECT_STREQ(AnsiUpper(buf), "ABCD");
  EXPECT_STREQ(AnsiLower(buf), "abcd");
  // A character passed in place of a pointer is converted and returned as a value, without being
  // read as an address.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q')))),
            static_cast<uintptr_t>('Q'));
  EXPECT_EQ(AnsiNext(buf), buf + 1);
  // At the terminator AnsiNext stays put, so a loop cannot step past the end.
  EXPECT_EQ(AnsiNext(buf + 4), buf + 4);
  EXPECT_EQ(AnsiPrev(buf, buf), buf);
  EXPECT_TRUE(IsCharAlpha('x'));
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  EXPECT_TRUE(IsCharUpper('X'));
  EXPECT_TRUE(IsCharLower('x'));

  struct Conv {
    LONG value;
    int radix;
    const char* text;
  } convs[] = {{0, 10, "0"},    {123, 10, "123"},     {-2147483647 - 1, 10, "-2147483648"},
               {255, 16, "ff"}, {-1, 16, "ffffffff"}, {5, 2, "101"}};
  for (const Conv& c : convs) {
    // The longest result is 32 binary digits and a NUL, which fits in 34.
    char out[34];
    EXPECT_STREQ(_ltoa(c.value, out, c.radix), c.text);
  }
  char out[34];
  EXPECT_STREQ(_ultoa(4294967295u, out, 10), "4294967295");
}

TEST(Clock, VirtualClockStandsInAndTellsListeners) {
  EXPECT_FALSE(kv::ClockIsVirtual());
  DWORD before = GetTickCount();
  EXPECT_LE(static_cast<DWORD>(GetCurrentTime() - before), 10000u);
  std::vector<DWORD> heard;
  int id = kv::AddClockListener([&](DWORD now) { heard.push_back(now); });
  {
    kv::test::VirtualClock clock(5000);
    EXPECT_TRUE(kv::ClockIsVirtual());
    EXPECT_EQ(GetCurrentTime(), 5000u);
    EXPECT_EQ(timeGetTime(), 5000u);
    clock.Advance(250);
    EXPECT_EQ(GetTickCount(), 5250u);
    clock.Set(0xFFFFFFF0u);
    clock.Advance(0x20);  // wraps; the unsigned difference still counts
    EXPECT_EQ(GetCurrentTime(), 0x10u);
    EXPECT_EQ(static_cast<DWORD>(GetCurrentTime() - 0xFFFFFFF0u), 0x20u);
  }
  EXPECT_FALSE(kv::ClockIsVirtual());
  // The listener holds a reference to heard, so it is removed before that vector goes away.
  kv::RemoveClockListener(id);
  // Creating the virtual clock already notifies listeners, hence the leading 5000; ending it adds
  // no entry.
  EXPECT_EQ(heard, (std::vector<DWORD>{5000, 5250, 0xFFFFFFF0u, 0x10u}));
}

TEST(DebugOutput, GoesToTheSink) {
  kv::test::DebugOutputRecorder rec;
  OutputDebugString("REELKIT: one\n");
  OutputDebugString(nullptr);
  OutputDebugString("two");
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"REELKIT: one\n", "two"}));
  EXPECT_EQ(rec.All(), "REELKIT: one\ntwo");
}

}  // namespace
