/*
 * Turns COLORREF values into RGB and into device values, using squared RGB distance wherever a
 * table must be searched. DeviceColor picks its path by surface format: 32-bit and mono surfaces
 * go through ResolveRgb, while indexed ones use the DC's palette or a nearest-entry search. Both
 * functions read the palette currently selected in the DC state. RgbToDevice serves bulk pixel
 * conversion; its constructor prepares the cache that operator() fills.
 */
#include "platform/gdi/color.h"

namespace kv::gdi {
namespace {

inline int64_t Distance(int r, int g, int b, uint32_t rgb) {
  int dr = r - static_cast<int>((rgb >> 16) & 0xFF);
  int dg = g - static_cast<int>((rgb >> 8) & 0xFF);
  int db = b - static_cast<int>(rgb & 0xFF);
  return int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
}

const PaletteObject* DCPalette(const DCObject& dc) { return dc.state.palette.object.get(); }

}  // namespace

int NearestIndex(const RGBQUAD* table, int count, uint32_t rgb) {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (int i = 0; i < count; ++i) {
    int64_t d = Distance(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, rgb);
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

int NearestIndex(const std::vector<PALETTEENTRY>& entries, uint32_t rgb) {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (size_t i = 0; i < entries.size(); ++i) {
    int64_t d = Distance(entries[i].peRed, entries[i].peGreen, entries[i].peBlue, rgb);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

int NearestStatic(const screen::ColorTable& table, uint32_t rgb) {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (int k = 0; k < 20; ++k) {
    // Maps k = 10 to 246 and k = 19 to 255, so the table must hold 256 entries.
    int i = k < 10 ? k : 236 + k;
    const RGBQUAD& q = table.entries[i];
    int64_t d = Distance(q.rgbRed, q.rgbGreen, q.rgbBlue, rgb);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

uint32_t ResolveRgb(const DCObject& dc, COLORREF c) {
  const PaletteObject* pal = DCPalette(dc);
  if ((c >> 24) == 1 && pal && !pal->entries.empty()) {
    // An index past the palette falls back to entry 0: 0x01000020 (index 32) with 20 entries gives
    // entry 0.
    size_t i = c & 0xFFFF;
    const PALETTEENTRY& e = pal->entries[i < pal->entries.size() ? i : 0];
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
  }
  return screen::RgbFromColorRef(c & 0x00FFFFFF);
}

uint32_t DeviceColor(const DCObject& dc, const screen::Surface& s, COLORREF c) {
  switch (s.Format()) {
    case screen::PixelFormat::Rgb32:
      return ResolveRgb(dc, c);
    case screen::PixelFormat::Mono:
      return MonoFromRgb(ResolveRgb(dc, c));
    case screen::PixelFormat::Index8:
      break;
  }
  const screen::ColorTable& table = *s.Table();
  const PaletteObject* pal = DCPalette(dc);
  uint32_t kind = c >> 24;
  if ((kind == 1 || kind == 2) && pal && !pal->entries.empty()) {
    size_t i = kind == 1 ? (c & 0xFFFF) : static_cast<size_t>(NearestIndex(pal->entries, screen::RgbFromColorRef(c)));
    if (i >= pal->entries.size()) i = 0;
    // A mapped palette already knows its device index; otherwise the entry's colour is matched
    // against the whole table.
    if (pal->mapped && i < pal->map.size()) return pal->map[i];
    const PALETTEENTRY& e = pal->entries[i];
    uint32_t rgb = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
    return static_cast<uint32_t>(NearestIndex(table.entries.data(), 256, rgb));
  }
  if (s.Mask() != 0xFF)  // a 16-colour bitmap: the nearest of its colours
    return static_cast<uint32_t>(
        NearestIndex(table.entries.data(), static_cast<int>(s.Mask()) + 1, screen::RgbFromColorRef(c & 0x00FFFFFF)));
  // Plain RGB gets a static entry, so the result is 0..9 or 246..255.
  return static_cast<uint32_t>(NearestStatic(table, screen::RgbFromColorRef(c & 0x00FFFFFF)));
}

RgbToDevice::RgbToDevice(const screen::Surface& s) : format_(s.Format()) {
  if (format_ == screen::PixelFormat::Index8) {
    table_ = s.Table().get();
    // Key 0 marks an empty slot, because operator() stores rgb + 1; black is then kept as 1.
    // table_ is a raw pointer, so the table must outlive the converter.
    keys_.assign(kCache, 0);
    values_.assign(kCache, 0);
  }
}

}  // namespace kv::gdi
