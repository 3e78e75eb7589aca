// Raster operations on surfaces: ternary operations over pattern, source and destination, the
// brush patterns, and the row, rectangle and blit loops every drawing call ends in. Coordinates
// here are surface coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/color.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/screen/surface.h"

namespace kv::gdi {

// The truth-table index of a ROP3 code: bit (P << 2 | S << 1 | D) holds the result.
inline uint8_t RopIndex(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
// The ROP3 index of a pen mode R2_BLACK..R2_WHITE (the pen is the pattern).
uint8_t Rop3FromRop2(int rop2);
inline bool RopUsesSource(uint8_t i) { return ((i >> 2) & 0x33) != (i & 0x33); }
inline bool RopUsesPattern(uint8_t i) { return ((i >> 4) & 0x0F) != (i & 0x0F); }
inline bool RopUsesDest(uint8_t i) { return ((i >> 1) & 0x55) != (i & 0x55); }

// Applies a ternary operation bitwise to device values.
inline uint32_t EvalRop3(uint8_t i, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  if (i & 0x01) r |= ~p & ~s & ~d;
  if (i & 0x02) r |= ~p & ~s & d;
  if (i & 0x04) r |= ~p & s & ~d;
  if (i & 0x08) r |= ~p & s & d;
  if (i & 0x10) r |= p & ~s & ~d;
  if (i & 0x20) r |= p & ~s & d;
  if (i & 0x40) r |= p & s & ~d;
  if (i & 0x80) r |= p & s & d;
  return r;
}

// A brush realised for one surface: 8 x 8 device values aligned to the brush origin.
struct Pattern {
  bool none = false;  // a null brush: nothing is drawn
  bool solid = true;
  uint32_t value = 0;
  uint32_t cells[8][8] = {};
  bool masked = false;      // hatches drawn with a transparent background
  uint8_t mask[8][8] = {};  // 1 where the pattern draws
  int orgX = 0;             // surface coordinates of cell (0, 0)
  int orgY = 0;
};
Pattern SolidPattern(uint32_t value);
// The DC's brush (or `brush`) for the DC's target, aligned to the DC's brush origin.
Pattern RealizeBrush(const DCObject& dc, const screen::Surface& target, const BrushObject* brush);

// Applies the operation to row y, columns [x0, x1). `src` holds one device value of the target's
// format per column (x0 first), or is null when the operation reads no source.
void RasterRow(screen::Surface& dst, int y, int x0, int x1, uint8_t rop, const uint32_t* src, const Pattern* pat);

// Fills the parts of `r` inside `clip` with a pattern operation (no source).
void FillRect(screen::Surface& dst, const Region& clip, const RECT& r, uint8_t rop, const Pattern& pat);
void FillRegion(screen::Surface& dst, const Region& clip, const Region& area, uint8_t rop, const Pattern& pat);

// Reads source pixels converted to the destination's device values: mono to colour through the
// destination DC's text (0 bits) and background (1 bits) colours, colour to mono by the source
// DC's background colour (1 where equal), indexed to RGB through the colour table, RGB to indexed
// by the nearest table entry.
class SourceReader {
 public:
  SourceReader(const DCObject& srcDC, const screen::Surface& src, const DCObject& dstDC, const screen::Surface& dst);
  void Convert(const uint32_t* raw, int n, uint32_t* out);  // raw source values to destination values
  void Read(int x, int y, int n, uint32_t* out);            // a source run, converted
  void ReadRaw(int x, int y, int n, uint32_t* out) const;   // a source run, unconverted
  bool Same() const { return same_; }

 private:
  const screen::Surface& src_;
  screen::PixelFormat srcFormat_, dstFormat_;
  bool same_;
  uint32_t monoToDst_[2] = {0, 0};
  uint32_t srcBk_ = 0;
  std::vector<uint32_t> indexToDst_;
  std::unique_ptr<RgbToDevice> toDst_;
};

// Copies src (surface rect at sx, sy) to the destination rect `dst` with the operation, clipped
// to the destination DC's clip and to the source surface.
void Blit(DCObject& dstDC, screen::Surface& dst, const RECT& dstRect, DCObject* srcDC, const screen::Surface* src,
          int sx, int sy, uint8_t rop, const Pattern& pat);

// Stretches src rect `srcRect` onto `dstRect` (both normalised), mirrored as asked, combining
// dropped pixels by the stretching mode.
void StretchBlit(DCObject& dstDC, screen::Surface& dst, const RECT& dstRect, bool mirrorX, bool mirrorY,
                 DCObject& srcDC, const screen::Surface& src, const RECT& srcRect, int mode, uint8_t rop,
                 const Pattern& pat);

}  // namespace kv::gdi
