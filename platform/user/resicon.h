// Icon and cursor images for a module's resource tables (RT_ICON, RT_CURSOR), on kv::res::Builder:
//
//   #include "platform/user/resicon.h"
//   KV_RESOURCES(pictures) {
//     kv::res::AddIcon(b, 101, kv::res::IconImage(32, 32, 4, palette, [](int x, int y) { ... }));
//     kv::res::AddCursor(b, 104, 3, 28, kv::res::IconImage(32, 32, 1, {0x000000, 0xFFFFFF}, ...));
//   }
//
// The image is the platform's: a BITMAPINFOHEADER whose height is twice the image's, the colour
// table, the colour (XOR) bits, then the 1-bit AND mask; rows bottom-up and DWORD-aligned. A cursor
// entry starts with its hot spot (u16 x, u16 y) before the image. LoadIcon and LoadCursor find an
// entry by its name, DrawIcon draws the image: where the mask bit is 0 the colour, where it is 1
// the screen XOR the colour (colour 0: the screen shows through).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/resbuild.h"

namespace kv::res {

inline constexpr int kIconClear = -1;    // the screen shows through
inline constexpr int kIconInverse = -2;  // the screen inverted

// pixel(x, y), top row first, gives a palette index, kIconClear or kIconInverse. bpp is 1, 4 or 8;
// palette colours are 0x00RRGGBB.
inline std::vector<uint8_t> IconImage(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                                      const std::function<int(int, int)>& pixel) {
  const int colorStride = (width * bpp + 31) / 32 * 4;
  const int maskStride = (width + 31) / 32 * 4;
  std::vector<uint8_t> colour(static_cast<size_t>(colorStride) * height),
      mask(static_cast<size_t>(maskStride) * height);
  const int inverse = (1 << bpp) - 1;  // the index whose colour is white in a full table
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = pixel(x, y);
      const int row = height - 1 - y;
      int index = v;
      if (v < 0) {
        mask[static_cast<size_t>(row) * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        index = v == kIconInverse ? inverse : 0;
      }
      const size_t bit = static_cast<size_t>(x) * bpp;
      const int shift = 8 - bpp - static_cast<int>(bit % 8);
      colour[static_cast<size_t>(row) * colorStride + bit / 8] |= static_cast<uint8_t>((index & inverse) << shift);
    }
  Bytes b;
  b.U32(40).I32(width).I32(height * 2).U16(1).U16(static_cast<uint16_t>(bpp)).U32(0);
  b.U32(static_cast<uint32_t>(colour.size() + mask.size()))
      .U32(0)
      .U32(0)
      .U32(static_cast<uint32_t>(palette.size()))
      .U32(0);
  for (uint32_t rgb : palette) b.U8(rgb & 0xFF).U8((rgb >> 8) & 0xFF).U8((rgb >> 16) & 0xFF).U8(0);
  b.Raw(colour).Raw(mask);
  return b.Take();
}

inline void AddIcon(Builder& b, const ResName& name, std::vector<uint8_t> image) {
  b.Add(RT_ICON, name, std::move(image));
}

inline void AddCursor(Builder& b, const ResName& name, int hotX, int hotY, const std::vector<uint8_t>& image) {
  Bytes bytes;
  bytes.U16(static_cast<uint16_t>(hotX)).U16(static_cast<uint16_t>(hotY)).Raw(image);
  b.Add(RT_CURSOR, name, bytes.Take());
}

}  // namespace kv::res
