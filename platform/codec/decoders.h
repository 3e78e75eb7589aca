// The decoders behind FrameDecoder::Open.
#pragma once

#include <memory>

#include "platform/codec/codec.h"
#include "platform/codec/dib_layout.h"

namespace kv::codec {

// BI_RGB and BI_BITFIELDS frames.
std::unique_ptr<FrameDecoder> OpenDibDecoder(const BITMAPINFOHEADER* in, size_t inSize, const DibLayout& l,
                                             bool want24);
// BI_RLE4 and BI_RLE8 frames.
std::unique_ptr<FrameDecoder> OpenRleDecoder(const BITMAPINFOHEADER* in, const DibLayout& l, bool want24);
// Compressed formats of the allow-list, through libavcodec; 24-bit output.
std::unique_ptr<FrameDecoder> OpenAvDecoder(const BITMAPINFOHEADER* in, size_t inSize, const DibLayout& l);

// A packed output header (BITMAPINFOHEADER + colour table) for a bottom-up BI_RGB frame.
std::vector<uint8_t> MakeDibHeader(LONG width, LONG height, int bitCount, const RGBQUAD* colors, size_t count);

}  // namespace kv::codec
