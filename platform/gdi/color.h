// Colours: COLORREF values (plain RGB, PALETTEINDEX, PALETTERGB) to device values and back.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/screen/surface.h"

namespace kv::gdi {

// The index of the entry nearest to rgb (0x00RRGGBB) by squared distance; the first on ties.
int NearestIndex(const RGBQUAD* table, int count, uint32_t rgb);
int NearestIndex(const std::vector<PALETTEENTRY>& entries, uint32_t rgb);
// The nearest of the 20 static entries (0..9, 246..255) of a system-layout table.
int NearestStatic(const screen::ColorTable& table, uint32_t rgb);
// White (1) or black (0): the nearer of the two by brightness.
inline uint32_t MonoFromRgb(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) >= 384 ? 1u : 0u;
}

// The RGB colour a COLORREF names in a DC; PALETTEINDEX reads the DC's palette.
uint32_t ResolveRgb(const DCObject& dc, COLORREF c);
// The device value a pen, brush or text colour gets on the surface.
uint32_t DeviceColor(const DCObject& dc, const screen::Surface& s, COLORREF c);

// RGB to device values of one surface (Index8: the nearest entry of the whole table, cached).
class RgbToDevice {
 public:
  explicit RgbToDevice(const screen::Surface& s);
  uint32_t operator()(uint32_t rgb) {
    switch (format_) {
      case screen::PixelFormat::Rgb32:
        return rgb & 0x00FFFFFFu;
      case screen::PixelFormat::Mono:
        return MonoFromRgb(rgb);
      case screen::PixelFormat::Index8:
        break;
    }
    uint32_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (kCache - 1);
    if (keys_[slot] == rgb + 1) return values_[slot];
    uint32_t v = static_cast<uint32_t>(NearestIndex(table_->entries.data(), 256, rgb));
    keys_[slot] = rgb + 1;
    values_[slot] = static_cast<uint8_t>(v);
    return v;
  }

 private:
  static constexpr uint32_t kCache = 4096;
  screen::PixelFormat format_;
  const screen::ColorTable* table_ = nullptr;
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> values_;
};

}  // namespace kv::gdi
