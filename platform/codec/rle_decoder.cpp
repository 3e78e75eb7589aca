// BI_RLE4 and BI_RLE8 frames: delta frames draw over the previous frame, which is kept here.
#include <array>
#include <cstring>
#include <vector>

#include "platform/codec/decoders.h"
#include "platform/codec/rle.h"

namespace kv::codec {

namespace {

// Each Decode draws onto frame_ and then copies or widens the result, so frames must be fed in
// stream order. After a seek, decoding has to resume from a key frame.
class RleDecoder final : public FrameDecoder {
 public:
  RleDecoder(const DibLayout& l, bool want24, std::vector<uint8_t> header, std::array<RGBQUAD, 256> palette)
      : l_(l), want24_(want24), header_(std::move(header)), palette_(palette), frame_(l.imageBytes) {}

  const BITMAPINFOHEADER* Output() const override { return reinterpret_cast<const BITMAPINFOHEADER*>(header_.data()); }
  size_t OutputSize() const override { return header_.size() + Output()->biSizeImage; }

  bool Decode(const void* data, size_t size, bool keyFrame, void* outBits) override {
    if (data == nullptr && size != 0) return false;
    // A key frame may leave pixels undrawn; clearing gives them index 0 instead of remains of the
    // previous picture.
    if (keyFrame) std::fill(frame_.begin(), frame_.end(), 0);
    // An empty frame skips drawing and counts as success. When drawing fails, the partial picture
    // is still written out and stays the base for the next delta.
    const bool ok = size == 0 || DecodeRle(static_cast<const uint8_t*>(data), size, l_.bitCount, l_.width, l_.height,
                                           frame_.data(), l_.stride);
    auto* dst = static_cast<uint8_t*>(outBits);
    if (!want24_) {
      std::memcpy(dst, frame_.data(), frame_.size());
      return ok;
    }
    const size_t outStride = DibStride(l_.width, 24);
    for (LONG y = 0; y < l_.height; ++y) {
      const uint8_t* s = frame_.data() + static_cast<size_t>(y) * l_.stride;
      uint8_t* d = dst + static_cast<size_t>(y) * outStride;
      for (LONG x = 0; x < l_.width; ++x, d += 3) {
        // At 4 bits, x = 5 reads the low half of byte 2.
        const unsigned index = l_.bitCount == 8 ? s[x] : (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
        d[0] = palette_[index].rgbBlue;
        d[1] = palette_[index].rgbGreen;
        d[2] = palette_[index].rgbRed;
      }
      // d now stands just past the last pixel, so only padding is cleared: one byte at width 5.
      std::memset(d, 0, outStride - static_cast<size_t>(l_.width) * 3);
    }
    return ok;
  }

 private:
  DibLayout l_;
  bool want24_;
  std::vector<uint8_t> header_;
  std::array<RGBQUAD, 256> palette_;
  std::vector<uint8_t> frame_;  // the current frame at the input's depth
};

}  // namespace

std::unique_ptr<FrameDecoder> OpenRleDecoder(const BITMAPINFOHEADER* in, const DibLayout& l, bool want24) {
  const int bits = in->biCompression == BI_RLE8 ? 8 : 4;
  // DecodeRle draws bottom-up at the stream's depth, so a top-down header or a depth that
  // disagrees with the compression is refused.
  if (l.bitCount != bits || l.topDown) return nullptr;
  std::array<RGBQUAD, 256> palette{};
  // Missing entries stay zero, so any index drawn has a colour.
  std::memcpy(palette.data(), reinterpret_cast<const uint8_t*>(in) + l.tableOffset, l.colors * sizeof(RGBQUAD));
  // 24-bit output carries no colour table.
  auto header = MakeDibHeader(l.width, l.height, want24 ? 24 : bits, palette.data(), want24 ? 0 : l.colors);
  return std::make_unique<RleDecoder>(l, want24, std::move(header), palette);
}

}  // namespace kv::codec
