/*
 * Checks the printf-style formatter in two forms. wsprintf and wvsprintf assume a buffer of
 * WSPRINTF_MAX bytes and return the length they stored, while kvsnprintf takes the size and
 * returns the length the whole text would have. Guard bytes behind the buffers show that cut
 * output stays within its bound.
 */
#include "platform/kernel/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Formats through the va_list entry point and also checks that the returned length matches the
// stored string, so each expectation built on it covers both.
std::string Format1(const char* format, ...) {
  char buf[WSPRINTF_MAX];
  va_list args;
  va_start(args, format);
  int n = wvsprintf(buf, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST(Wsprintf, ConversionsFlagsAndWidths) {
  EXPECT_EQ(Format1("<%ld : %ld : %ld>", 1, 2, 0), "<1 : 2 : 0>");
  // The precision sets a minimum number of digits, so 5 becomes "05" and 0 becomes "00".
  EXPECT_EQ(Format1("%2.2ld : %2.2ld : %2.2ld", 5, 59, 0), "05 : 59 : 00");
  EXPECT_EQ(Format1("%ld.%02.2ld", 3, 7), "3.07");
  EXPECT_EQ(Format1("%d|%i|%u", -42, 17, 42u), "-42|17|42");
  EXPECT_EQ(Format1("%ld|%li", static_cast<LONG>(-2147483647 - 1), static_cast<LONG>(-1)), "-2147483648|-1");
  EXPECT_EQ(Format1("%lu|%u", static_cast<DWORD>(0xFFFFFFFF), static_cast<DWORD>(-5)), "4294967295|4294967291");
  EXPECT_EQ(Format1("%x|%X|%lx|%lX", 0xbeefu, 0xbeefu, static_cast<DWORD>(0xDEADBEEF), static_cast<DWORD>(-1)),
            "beef|BEEF|deadbeef|FFFFFFFF");
  // The width counts the prefix: "0x" and "001a" together fill the 6 columns.
  EXPECT_EQ(Format1("%#x|%#X|%#06x", 26u, 26u, 26u), "0x1a|0X1A|0x001a");
  // Left alignment overrides zero padding, so 7 is followed by spaces.
  EXPECT_EQ(Format1("[%5d][%-5d][%05d][%-05d]", -12, -12, -12, 7), "[  -12][-12  ][-0012][7    ]");
  EXPECT_EQ(Format1("[%.3d][%6.3d][%-6.3d]", 5, -5, 5), "[005][  -005][005   ]");
  EXPECT_EQ(Format1("[%s][%6s][%-6s][%.2s][%4.4s]", "abc", "abc", "abc", "abc", "MJPGX"),
            "[abc][   abc][abc   ][ab][MJPG]");
  EXPECT_EQ(Format1("[%c][%3c][%-3c]", 'x', 'y', 'z'), "[x][  y][z  ]");
  EXPECT_EQ(Format1("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format1("%d %% Complete", 40), "40 % Complete");
  EXPECT_EQ(Format1("~KV%2.2d*", 3), "~KV03*");
  EXPECT_EQ(Format1("%s%3.3d", "img", 7), "img007");
  EXPECT_EQ(Format1("%y|%"), "y|");  // unknown conversions are copied; a lone % ends the text
}

TEST(Wsprintf, CutsAtTheBufferBound) {
  std::string longText(3000, 'a');
  // The 16 extra bytes hold the '#' marks that would be overwritten by a write past the bound.
  char buf[WSPRINTF_MAX + 16];
  std::memset(buf, '#', sizeof buf);
  int n = wsprintf(buf, "%s", longText.c_str());
  EXPECT_EQ(n, WSPRINTF_MAX - 1);
  EXPECT_EQ(buf[WSPRINTF_MAX - 1], '\0');
  EXPECT_EQ(buf[WSPRINTF_MAX], '#');  // nothing written past the bound
  EXPECT_EQ(std::strlen(buf), static_cast<size_t>(WSPRINTF_MAX - 1));

  // Padding is cut in the same way.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(wsprintf(buf, "%2000d", 1), WSPRINTF_MAX - 1);
  EXPECT_EQ(buf[WSPRINTF_MAX], '#');
}

TEST(Kvsnprintf, NeverWritesPastSizeAndReportsTheWholeLength) {
  struct SizeCase {
    size_t size;
    std::string stored;
  };
  // The full text "-1234 ab" has 8 characters, so 9 is the smallest size that holds it with its
  // terminator. At size 8 the last letter is dropped, yet the result is still 8.
  const SizeCase cases[] = {{1, ""}, {2, "-"}, {5, "-123"}, {8, "-1234 a"}, {9, "-1234 ab"}, {64, "-1234 ab"}};
  for (const SizeCase& c : cases) {
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    int n = kvsnprintf(buf, c.size, "%ld %s", static_cast<LONG>(-1234), "ab");
    EXPECT_EQ(n, 8) << c.size;
    EXPECT_EQ(std::string(buf), c.stored) << c.size;
    EXPECT_EQ(buf[c.size], '#') << c.size;
  }
  char untouched = '#';
  // With size 0 not even a terminator is written, so a null buffer also serves for measuring.
  EXPECT_EQ(kvsnprintf(&untouched, 0, "%05d", 42), 5);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(kvsnprintf(nullptr, 0, "%s-%s", "ab", "cd"), 5);
  // Widths beyond the buffer are counted, not written.
  char small[4];
  EXPECT_EQ(kvsnprintf(small, sizeof small, "%100000d", 1), 100000);
  // The number would come after 99999 spaces; three of them fit before the terminator.
  EXPECT_STREQ(small, "   ");
}

}  // namespace
