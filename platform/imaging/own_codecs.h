// Codecs of our own: BMP writing (exact depth and palette), and the formats ImageMagick lacks or
// cannot write (GEM raster, Microsoft Paint, MacPaint, metafile and EPS writing).
#pragma once

#include "platform/imaging/raster.h"

namespace kv::imaging {

int EncodeBmp(const Raster& raster, Bytes* out);
int DecodeGem(const Bytes& data, Raster* out);
int EncodeGem(const Raster& raster, Bytes* out);
int DecodeMsp(const Bytes& data, Raster* out);
int EncodeMsp(const Raster& raster, Bytes* out);
int DecodeMacPaint(const Bytes& data, Raster* out);
int EncodeMacPaint(const Raster& raster, Bytes* out);
int EncodeWmf(const Raster& raster, Bytes* out);
int EncodeEps(const Raster& raster, Bytes* out);

}  // namespace kv::imaging
