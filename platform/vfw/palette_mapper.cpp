/*
 * Reduces colours to byte indices into a palette, and builds the palette a drawing handle uses
 * when it was given none. Load must succeed before any lookup, since it copies the entries that
 * Nearest searches. Colour tables go through Nearest directly, while ToIndices sends each pixel
 * through a cache of 32768 reduced colours, so a repeated colour is searched for only once per
 * palette.
 */
#include "platform/vfw/palette_mapper.h"

#include <cstring>

#include "platform/vfw/dib_format.h"

namespace kv::vfw {
namespace {

constexpr int kPaletteSize = 256;

// A 5-bit channel widened to 8 bits by repeating its top bits.
inline uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }

}  // namespace

bool PaletteMapper::Load(HPALETTE hpal) {
  UINT n = hpal ? GetPaletteEntries(hpal, 0, 0, nullptr) : 0;
  if (n == 0) return false;
  std::vector<PALETTEENTRY> entries(n);
  if (GetPaletteEntries(hpal, 0, n, entries.data()) != n) return false;
  if (entries.size() > kPaletteSize) entries.resize(kPaletteSize);  // indices are bytes
  const bool same = entries.size() == entries_.size() &&
                    std::memcmp(entries.data(), entries_.data(), entries.size() * sizeof(PALETTEENTRY)) == 0;
  // Reloading an unchanged palette keeps the cache, which saves the searches when successive
  // frames use the same one.
  if (!same) {
    entries_ = std::move(entries);
    lookup555_.assign(size_t{1} << 15, kUnknown);
  }
  return true;
}

uint8_t PaletteMapper::Nearest(uint32_t rgb) const {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  int bestD = INT32_MAX;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int dr = entries_[i].peRed - r, dg = entries_[i].peGreen - g, db = entries_[i].peBlue - b;
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie. The largest distance, 3 * 255 * 255 =
    // 195075, fits an int.
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t PaletteMapper::Nearest555(uint32_t key) {
  uint16_t& v = lookup555_[key];
  // The cache holds 16-bit values so that kUnknown cannot equal an index from 0 to 255. Widening
  // makes 31 into 255, so full white is searched for as true white.
  if (v == kUnknown) v = Nearest(Widen5((key >> 10) & 31) << 16 | Widen5((key >> 5) & 31) << 8 | Widen5(key & 31));
  return static_cast<uint8_t>(v);
}

void PaletteMapper::ToIndices(const BITMAPINFOHEADER& h, const void* bits, std::vector<uint8_t>& out) {
  const LONG w = h.biWidth, rows = AbsHeight(h);
  // Both strides are padded to 4 bytes: 5 pixels at 24 bits take 16 bytes in and 8 out.
  const size_t inStride = RowBytes(w, h.biBitCount), outStride = RowBytes(w, 8);
  out.assign(outStride * static_cast<size_t>(rows), 0);
  const auto* in = static_cast<const uint8_t*>(bits);
  for (LONG y = 0; y < rows; ++y) {
    const uint8_t* s = in + inStride * static_cast<size_t>(y);
    uint8_t* d = out.data() + outStride * static_cast<size_t>(y);
    for (LONG x = 0; x < w; ++x) {
      uint32_t key;
      if (h.biBitCount == 16) {
        key = (s[2 * x] | (uint32_t{s[2 * x + 1]} << 8)) & 0x7FFF;
      } else {
        const uint8_t* p = s + static_cast<size_t>(x) * (h.biBitCount / 8);
        // The bytes lie blue, green, red, and a fourth one is ignored. Pure red gives 31 << 10 =
        // 31744.
        key = (uint32_t{p[2]} >> 3) << 10 | (uint32_t{p[1]} >> 3) << 5 | (p[0] >> 3);
      }
      d[x] = Nearest555(key);
    }
  }
}

HPALETTE MakeOwnPalette(const BITMAPINFOHEADER& h) {
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * kPaletteSize);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = kPaletteSize;
  PALETTEENTRY* e = lp->palPalEntry;
  int n = 0;
  if (h.biBitCount <= 8) {
    const RGBQUAD* table = ColorTable(h);
    const int count = ColorCount(h);
    for (; n < count; ++n) e[n] = PALETTEENTRY{table[n].rgbRed, table[n].rgbGreen, table[n].rgbBlue, 0};
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b, ++n)
          e[n] = PALETTEENTRY{static_cast<BYTE>(51 * r), static_cast<BYTE>(51 * g), static_cast<BYTE>(51 * b), 0};
    for (int k = 1; n < kPaletteSize; ++k, ++n) {
      // The cube fills 216 entries, leaving 40 greys from 1 * 255 / 41 = 6 to 40 * 255 / 41 = 248;
      // black and white are already in the cube.
      const BYTE v = static_cast<BYTE>(k * 255 / (kPaletteSize - 216 + 1));
      e[n] = PALETTEENTRY{v, v, v, 0};
    }
  }
  // Entries beyond a short colour table become black, so a 16-colour DIB gets 240 of them.
  for (; n < kPaletteSize; ++n) e[n] = PALETTEENTRY{0, 0, 0, 0};
  return CreatePalette(lp);
}

}  // namespace kv::vfw
