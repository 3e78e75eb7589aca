#include "platform/codec/codec.h"

namespace kv::codec {

FrameDecoder::~FrameDecoder() = default;
FrameEncoder::~FrameEncoder() = default;

std::unique_ptr<FrameDecoder> FrameDecoder::Open(const BITMAPINFOHEADER*, size_t, bool) { return nullptr; }
std::unique_ptr<FrameEncoder> FrameEncoder::Open(DWORD, const BITMAPINFOHEADER*, size_t, LONG, LONG) {
  return nullptr;
}
std::vector<CompressorInfo> ListCompressors() { return {{0, "Full Frames (Uncompressed)"}}; }

}  // namespace kv::codec
