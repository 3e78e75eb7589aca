// A pixel surface: the screen, a bitmap, a printed page. Rows run top-down.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/dib.h"
#include "platform/kernel/windef.h"

namespace kv::screen {

// How pixels are stored. A pixel's device value is what the raster operations work on:
// Mono: one byte per pixel holding 0 or 1 (1 is white);
// Index8: one byte per pixel, an index into the surface's colour table;
// Rgb32: four bytes per pixel, 0x00RRGGBB as a native uint32_t (B, G, R, 0 in memory, as in a
// 32-bit DIB); the top byte is always 0.
enum class PixelFormat { Mono, Index8, Rgb32 };

// The colours of an Index8 surface. The screen's table is the system palette, shared with every
// bitmap made compatible with the palette screen.
struct ColorTable {
  std::array<RGBQUAD, 256> entries{};
};

inline uint32_t DeviceMask(PixelFormat f) {
  return f == PixelFormat::Mono ? 1u : f == PixelFormat::Index8 ? 0xFFu : 0x00FFFFFFu;
}

class Surface {
 public:
  // A surface of width x height pixels, cleared to device value 0 (Mono: 0 is black). Index8
  // surfaces share `table`, or get a black table of their own when it is null.
  Surface(int width, int height, PixelFormat format, std::shared_ptr<ColorTable> table = nullptr);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int BytesPerPixel() const { return format_ == PixelFormat::Rgb32 ? 4 : 1; }
  size_t Stride() const { return stride_; }
  uint8_t* Row(int y) { return data_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return data_.data() + static_cast<size_t>(y) * stride_; }
  uint8_t* Data() { return data_.data(); }
  const uint8_t* Data() const { return data_.data(); }
  size_t SizeBytes() const { return data_.size(); }

  // The bits a device value holds: 1, 24, 8 (or 4 for an indexed surface limited to 16 colours).
  uint32_t Mask() const { return mask_; }
  void LimitIndexBits(int bits);  // Index8 surfaces of 16-colour bitmaps: 4

  uint32_t Get(int x, int y) const;        // device value; the caller keeps (x, y) inside
  void Set(int x, int y, uint32_t value);  // device value, masked to the format

  // The colour table of an Index8 surface (null otherwise).
  const std::shared_ptr<ColorTable>& Table() const { return table_; }
  // The RGB colour (0x00RRGGBB) that a device value shows.
  uint32_t ToRgb(uint32_t value) const;

  // Changed pixels: every drawing call adds the rectangle it touched. A presenter takes the union
  // and the change count to know what to show again.
  void MarkDirty(const RECT& r);
  RECT TakeDirty();  // the union since the last call (empty when nothing changed), then clears it
  uint64_t ChangeCount() const { return changes_; }

 private:
  int width_;
  int height_;
  PixelFormat format_;
  size_t stride_;
  std::vector<uint8_t> data_;
  std::shared_ptr<ColorTable> table_;
  uint32_t mask_;
  RECT dirty_{0, 0, 0, 0};
  uint64_t changes_ = 0;
};

// 0x00RRGGBB from a COLORREF (0x00BBGGRR) and back.
inline uint32_t RgbFromColorRef(DWORD c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline DWORD ColorRefFromRgb(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }
inline uint32_t RgbFromQuad(const RGBQUAD& q) {
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

}  // namespace kv::screen
