// Red and blue exchanged in 24-bit bottom-up DIBs, in place and into another image: every width
// from one pixel to past the bulk steps, rows padded to four bytes whose padding stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/CMFrameProcessor.h"

namespace {

size_t Stride(int width) { return (static_cast<size_t>(width) * 24 + 31) / 32 * 4; }

std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> image(Stride(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

// Each pixel's first and third byte exchanged, the padding untouched.
std::vector<uint8_t> Expected(std::vector<uint8_t> image, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.data() + Stride(width) * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
  }
  return image;
}

TEST(SwapRedBlue, EveryPixelOfEveryRowAndNoPaddingByte) {
  for (int width = 1; width <= 70; ++width) {
    const int height = 3;
    const std::vector<uint8_t> source = Pattern(width, height);
    const std::vector<uint8_t> expected = Expected(source, width, height);

    std::vector<uint8_t> inPlace = source;
    CMFrameProcessor::SwapRedBlue(inPlace.data(), width, height);
    EXPECT_EQ(inPlace, expected) << width;

    std::vector<uint8_t> copy(source.size(), 0xEE);
    CMFrameProcessor::CopySwapRedBlue(copy.data(), source.data(), width, height);
    EXPECT_EQ(copy, expected) << width;

    CMFrameProcessor::SwapRedBlue(inPlace.data(), width, height);
    EXPECT_EQ(inPlace, source) << width;
  }
}

}  // namespace
