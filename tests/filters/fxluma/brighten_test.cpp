/*
 * Checks the brightness arithmetic without a host: a channel number decides which colours receive
 * the amount, and each sum is held within a byte.
 */
#include "filters/fxluma/Brighten.h"

#include <gtest/gtest.h>

namespace {

// Channel 0 means all colours, 1 to 3 one each, and 4 none.
TEST(Brighten, AdditionsPerChannel) {
  struct Case {
    int channel, red, green, blue;
  } cases[] = {{0, 7, 7, 7}, {1, 7, 0, 0}, {2, 0, 7, 0}, {3, 0, 0, 7}, {4, 0, 0, 0}};
  for (const Case& c : cases) {
    const BrightenAdditions a = BrightenAdditionsFor(7, c.channel);
    EXPECT_EQ(a.red, c.red) << c.channel;
    EXPECT_EQ(a.green, c.green) << c.channel;
    EXPECT_EQ(a.blue, c.blue) << c.channel;
  }
}

// 250 + 10 stops at 255 and 5 - 10 at 0, while 200 + 55 reaches 255 exactly.
TEST(Brighten, ByteClampsAtBothEnds) {
  struct Case {
    int in, add, out;
  } cases[] = {{0, 10, 10},    {250, 10, 255}, {255, 1, 255}, {5, -10, 0},    {0, -255, 0},
               {255, -255, 0}, {0, 255, 255},  {128, 0, 128}, {100, -100, 0}, {200, 55, 255}};
  for (const Case& c : cases) EXPECT_EQ(BrightenByte(static_cast<uint8_t>(c.in), c.add), c.out) << c.in << "+" << c.add;
}

}  // namespace
