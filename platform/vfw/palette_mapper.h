// Maps DIB colours onto the entries of a logical palette, for drawing on the palette device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace kv::vfw {

class PaletteMapper {
 public:
  // Takes the palette's entries; the cached lookups start again when they changed. False for a
  // palette that is gone or empty.
  bool Load(HPALETTE hpal);
  int Size() const { return static_cast<int>(entries_.size()); }

  // The entry nearest to a colour (0x00RRGGBB): least squared distance, the first on ties.
  uint8_t Nearest(uint32_t rgb) const;
  // Palette indices of the pixels of a 16-, 24- or 32-bit BI_RGB DIB (rows as in the DIB,
  // 4-byte aligned). Colours are looked up by their top five bits per channel.
  void ToIndices(const BITMAPINFOHEADER& h, const void* bits, std::vector<uint8_t>& out);

 private:
  uint8_t Nearest555(uint32_t key);

  std::vector<PALETTEENTRY> entries_;
  std::vector<uint16_t> lookup555_;  // 5-5-5 colour -> index, kUnknown until first asked
  static constexpr uint16_t kUnknown = 0xFFFF;
};

// The palette the handle makes for itself on the palette device: a DIB's own colours (up to 256)
// for 8 bits or less, else a general palette (a 6 x 6 x 6 colour cube and a grey ramp). Always
// 256 entries.
HPALETTE MakeOwnPalette(const BITMAPINFOHEADER& h);

}  // namespace kv::vfw
