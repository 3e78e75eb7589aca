// Decoding and encoding through ImageMagick. Files never reach ImageMagick by name: it gets the
// bytes and the coder named explicitly, so no path is ever interpreted and no format is guessed.
#pragma once

#include "platform/imaging/formats.h"
#include "platform/imaging/raster.h"

namespace kv::imaging {

// The size of the first image as the decoder sees it, without decoding the pixels.
int MagickPing(const Format& format, const Bytes& data, long long* width, long long* height);
// Decodes the first image at bpp bits per pixel. At 8 bits or fewer the file's own palette and
// indices are kept when they fit; otherwise the colours are mapped to an optimised palette.
int MagickDecode(const Format& format, const Bytes& data, int bpp, Raster* out);
// Encodes the raster; at 8 bits or fewer it is handed over as a palette image of its colours.
int MagickEncode(const Format& format, const Raster& raster, Bytes* out);

}  // namespace kv::imaging
