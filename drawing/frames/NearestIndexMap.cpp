#include "drawing/frames/NearestIndexMap.h"

#include <algorithm>
#include <climits>

namespace framepen {
namespace {

// Squared distances from a value to the nearest and the farthest point of [lo, hi].
inline int NearSq(int v, int lo, int hi) {
  const int d = v < lo ? lo - v : v > hi ? v - hi : 0;
  return d * d;
}
inline int FarSq(int v, int lo, int hi) {
  const int d = std::max(v - lo, hi - v);
  return d * d;
}

}  // namespace

NearestIndexMap::NearestIndexMap(const std::vector<PALETTEENTRY>& entries)
    : memoKey_(size_t{1} << kMemoBits, 0),
      memoValue_(size_t{1} << kMemoBits, 0),
      cellStart_(kCellsPerSide * kCellsPerSide * kCellsPerSide, -1),
      cellCount_(kCellsPerSide * kCellsPerSide * kCellsPerSide, 0) {
  for (const PALETTEENTRY& e : entries) {
    red_.push_back(e.peRed);
    green_.push_back(e.peGreen);
    blue_.push_back(e.peBlue);
  }
}

// The nearest entry to any colour of the cell has a distance no larger than the smallest "farthest
// distance" m of any entry to the cell; so only entries whose nearest distance to the cell is at
// most m can win, and all entries that tie for the minimum are among them, in index order.
void NearestIndexMap::BuildCell(uint32_t cell) {
  const int side = 1 << kCellShift;
  const int r0 = static_cast<int>(cell / (kCellsPerSide * kCellsPerSide)) * side;
  const int g0 = static_cast<int>(cell / kCellsPerSide % kCellsPerSide) * side;
  const int b0 = static_cast<int>(cell % kCellsPerSide) * side;
  const int r1 = r0 + side - 1, g1 = g0 + side - 1, b1 = b0 + side - 1;
  const size_t n = red_.size();
  int m = INT_MAX;
  for (size_t i = 0; i < n; ++i)
    m = std::min(m, FarSq(red_[i], r0, r1) + FarSq(green_[i], g0, g1) + FarSq(blue_[i], b0, b1));
  cellStart_[cell] = static_cast<int32_t>(candidates_.size());
  for (size_t i = 0; i < n; ++i)
    if (NearSq(red_[i], r0, r1) + NearSq(green_[i], g0, g1) + NearSq(blue_[i], b0, b1) <= m)
      candidates_.push_back(static_cast<uint8_t>(i));
  cellCount_[cell] = static_cast<uint16_t>(candidates_.size() - static_cast<size_t>(cellStart_[cell]));
}

uint8_t NearestIndexMap::Search(uint32_t r, uint32_t g, uint32_t b) {
  if (red_.empty()) return 0;
  const uint32_t cell = ((r >> kCellShift) * kCellsPerSide + (g >> kCellShift)) * kCellsPerSide + (b >> kCellShift);
  if (cellStart_[cell] < 0) BuildCell(cell);
  const uint8_t* c = candidates_.data() + cellStart_[cell];
  const int count = cellCount_[cell];
  const int ri = static_cast<int>(r), gi = static_cast<int>(g), bi = static_cast<int>(b);
  int best = c[0];
  int bestD = INT_MAX;
  for (int k = 0; k < count; ++k) {
    const int i = c[k];
    const int dr = red_[i] - ri, dg = green_[i] - gi, db = blue_[i] - bi;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace framepen
