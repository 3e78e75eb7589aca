// The codec layer, loaded when the first frame is decoded or encoded rather than with this library,
// so that a process that only reads, edits and copies streams never maps libavcodec (internal).
#pragma once

#include <memory>
#include <vector>

#include "platform/codec/codec.h"

namespace kv::avi {

// FrameDecoder::Open and FrameEncoder::Open of the codec layer; null when it cannot be loaded.
std::unique_ptr<codec::FrameDecoder> OpenDecoder(const BITMAPINFOHEADER* in, size_t inSize, bool want24);
std::unique_ptr<codec::FrameEncoder> OpenEncoder(DWORD fccHandler, const BITMAPINFOHEADER* in, size_t inSize,
                                                 LONG quality, LONG keyEvery);
// ListCompressors of the codec layer; empty when it cannot be loaded.
std::vector<codec::CompressorInfo> ListCompressors();

}  // namespace kv::avi
