// Conversions between the depths of a raster, with the palettes of IMG_CRF_*.
#pragma once

#include <vector>

#include "platform/imaging/raster.h"

namespace kv::imaging {

// Blue, green, red of every pixel of a row.
void RowToBGR(const Raster& r, const uint8_t* row, uint8_t* out);
// The raster at 24 bits per pixel.
Raster ToTrueColor(const Raster& src);
// The raster at another depth (1, 4, 8, 16, 24, 32). Throws std::bad_alloc.
Raster ConvertDepth(const Raster& src, int bpp, unsigned flags);
// The fixed palette of a depth of 8 bits or fewer.
std::vector<IMGPALENTRY> FixedPalette(int bpp);
// At most `colors` colours for the true-colour raster: its own when they fit, else a median cut.
std::vector<IMGPALENTRY> OptimizedPalette(const Raster& trueColor, int colors);

}  // namespace kv::imaging
