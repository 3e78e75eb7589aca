/*
 * Supplies an Open that answers nullptr whatever the arguments, and a compressor list with one
 * uncompressed entry.
 */
#include "platform/codec/codec.h"

namespace kv::codec {

FrameEncoder::~FrameEncoder() = default;

std::unique_ptr<FrameEncoder> FrameEncoder::Open(DWORD, const BITMAPINFOHEADER*, size_t, LONG, LONG) { return nullptr; }
std::vector<CompressorInfo> ListCompressors() { return {{0, "Full Frames (Uncompressed)"}}; }

}  // namespace kv::codec
