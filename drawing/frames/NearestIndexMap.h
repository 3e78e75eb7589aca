// The palette index that GetNearestPaletteIndex gives for a colour (least squared distance, the
// lowest index on ties), found without searching all entries for every pixel: colours already seen
// are remembered, and each cell of the colour cube keeps the few entries that can be nearest to
// any colour inside it. Built once per palette; exact.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace framepen {

class NearestIndexMap {
 public:
  explicit NearestIndexMap(const std::vector<PALETTEENTRY>& entries);

  uint8_t operator()(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t rgb = r << 16 | g << 8 | b;
    const uint32_t slot = (rgb * 2654435761u) >> (32 - kMemoBits);
    if (memoKey_[slot] == rgb + 1) return memoValue_[slot];
    const uint8_t v = Search(r, g, b);
    memoKey_[slot] = rgb + 1;
    memoValue_[slot] = v;
    return v;
  }

 private:
  static constexpr int kMemoBits = 16;
  static constexpr int kCellShift = 4;  // cells of 16 x 16 x 16 colours
  static constexpr int kCellsPerSide = 256 >> kCellShift;

  uint8_t Search(uint32_t r, uint32_t g, uint32_t b);
  void BuildCell(uint32_t cell);

  std::vector<int> red_, green_, blue_;
  std::vector<uint32_t> memoKey_;  // colour + 1; 0 is an empty slot
  std::vector<uint8_t> memoValue_;
  std::vector<int32_t> cellStart_;  // into candidates_, -1 until built
  std::vector<uint16_t> cellCount_;
  std::vector<uint8_t> candidates_;
};

}  // namespace framepen
