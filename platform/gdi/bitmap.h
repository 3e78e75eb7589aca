// Device-dependent bitmaps: how each depth is stored, and making them.
#pragma once

#include <memory>

#include "platform/gdi/dc.h"

namespace kv::gdi {

constexpr int kMaxBitmapSide = 32767;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;  // 8192 x 8192

// A bitmap of a depth: 1 is monochrome, 4 and 8 are indexed (4 with the 16 VGA colours), 16, 24
// and 32 are stored as RGB. `table` is the colour table an 8-bit bitmap shares (the palette
// screen's); null gives a copy of the default table. Null for a bad size or depth.
std::shared_ptr<BitmapObject> MakeBitmap(int width, int height, int bitsPixel,
                                         std::shared_ptr<screen::ColorTable> table = nullptr);
// The format CreateCompatibleBitmap gives for a DC: its selected bitmap's for a memory DC, the
// surface's otherwise. Returns the depth; `table` receives an indexed surface's table.
int CompatibleDepth(const DCObject& dc, std::shared_ptr<screen::ColorTable>& table);
HBITMAP InsertBitmap(std::shared_ptr<BitmapObject> bm);

}  // namespace kv::gdi
