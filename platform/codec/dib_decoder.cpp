// BI_RGB and BI_BITFIELDS frames: copied, flipped to bottom-up, or widened to 24 bits.
#include <array>
#include <cstring>
#include <vector>

#include "platform/codec/decoders.h"

namespace kv::codec {

namespace {

// One colour channel of a BI_BITFIELDS pixel: a contiguous mask, widened to 8 bits.
struct Channel {
  // Distance of the mask's lowest set bit from bit 0, and below it the length of the run of ones.
  int shift = 0;
  int bits = 0;

  // Strips the low zeros, then the ones; anything left over means a gap in the mask and gives
  // false. Mask 0x07E0 yields shift 5 and bits 6. The counters are added to, not reset, so c must
  // be freshly constructed. The zero test comes first because the first loop would never end on 0.
  static bool Make(DWORD mask, Channel& c) {
    if (mask == 0) return false;
    while (!(mask & 1)) {
      mask >>= 1;
      ++c.shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++c.bits;
    }
    return mask == 0;  // contiguous
  }
  uint8_t Get(uint32_t v) const {
    // The 64-bit one keeps the shift defined when a mask covers all 32 bits.
    const uint32_t x = static_cast<uint32_t>((v >> shift) & ((uint64_t{1} << bits) - 1));
    if (bits >= 8) return static_cast<uint8_t>(x >> (bits - 8));
    // Replicate the high bits into the low ones, so full scale stays full scale.
    uint32_t r = 0;
    // With 3 bits and x = 5 (101), three rounds give 101101101, total is 9, and dropping the
    // lowest bit leaves 10110110, or 182.
    for (int have = 0; have < 8; have += bits) r = (r << bits) | x;
    const int total = ((8 + bits - 1) / bits) * bits;
    return static_cast<uint8_t>(r >> (total - 8));
  }
};

// Holds everything fixed at open time, so frames are independent of each other and may be decoded
// in any order. Each one becomes bottom-up rows at outBits_ depth, matching the header handed out
// by Output().
class DibDecoder final : public FrameDecoder {
 public:
  DibDecoder(const DibLayout& l, int outBits, std::vector<uint8_t> header, std::array<RGBQUAD, 256> palette,
             std::array<Channel, 3> masks)
      : l_(l), outBits_(outBits), header_(std::move(header)), palette_(palette), masks_(masks) {}

  const BITMAPINFOHEADER* Output() const override { return reinterpret_cast<const BITMAPINFOHEADER*>(header_.data()); }
  size_t OutputSize() const override { return header_.size() + Output()->biSizeImage; }

  bool Decode(const void* data, size_t size, bool, void* outBits) override {
    // The size test covers the whole padded image up front, so the row loop needs no bounds checks
    // of its own. A larger buffer is accepted and its tail ignored.
    if (data == nullptr || size < l_.imageBytes) return false;
    const auto* src = static_cast<const uint8_t*>(data);
    auto* dst = static_cast<uint8_t*>(outBits);
    const size_t outStride = DibStride(l_.width, outBits_);
    for (LONG y = 0; y < l_.height; ++y) {
      // Output row 0 is the bottom of the picture, which top-down input stores last: with height
      // 3, output row 0 reads input row 2.
      const uint8_t* s = src + static_cast<size_t>(l_.topDown ? l_.height - 1 - y : y) * l_.stride;
      uint8_t* d = dst + static_cast<size_t>(y) * outStride;
      // Equal depth means equal stride, so the whole row is copied along with its padding.
      // BI_BITFIELDS always takes the other branch, because its channels may sit anywhere in the
      // pixel.
      if (outBits_ == l_.bitCount && l_.compression == BI_RGB) {
        std::memcpy(d, s, outStride);
      } else {
        WidenRow(s, d);
        const size_t used = static_cast<size_t>(l_.width) * 3;
        // Clears the padding WidenRow leaves untouched. At width 5 the stride is 16 and the pixels
        // use 15 bytes, so one byte is zeroed.
        std::memset(d + used, 0, outStride - used);
      }
    }
    return true;
  }

 private:
  void WidenRow(const uint8_t* s, uint8_t* d) const {
    const LONG w = l_.width;
    auto put = [&d](uint8_t b, uint8_t g, uint8_t r) {
      d[0] = b;
      d[1] = g;
      d[2] = r;
      d += 3;
    };
    if (l_.bitCount <= 8) {
      const int bits = l_.bitCount;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (LONG x = 0; x < w; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - bits * (static_cast<int>(x % perByte) + 1);
        const RGBQUAD& c = palette_[(s[x / perByte] >> shift) & mask];
        put(c.rgbBlue, c.rgbGreen, c.rgbRed);
      }
    } else if (l_.compression == BI_BITFIELDS) {
      const int bytes = l_.bitCount / 8;
      for (LONG x = 0; x < w; ++x, s += bytes) {
        uint32_t v = s[0] | (uint32_t{s[1]} << 8);
        if (bytes == 4) v |= (uint32_t{s[2]} << 16) | (uint32_t{s[3]} << 24);
        // The masks are stored red first, while DIB pixels are written blue first.
        put(masks_[2].Get(v), masks_[1].Get(v), masks_[0].Get(v));
      }
    } else if (l_.bitCount == 16) {  // 5-5-5
      for (LONG x = 0; x < w; ++x, s += 2) {
        const unsigned v = s[0] | (s[1] << 8);
        // Copies the top three bits into the low end, so 31 becomes 255 and 16 becomes 132.
        auto widen = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
        put(widen(v & 31), widen((v >> 5) & 31), widen((v >> 10) & 31));
      }
    } else if (l_.bitCount == 32) {
      for (LONG x = 0; x < w; ++x, s += 4) put(s[0], s[1], s[2]);
    } else {  // 24 bits, top-down input only
      std::memcpy(d, s, static_cast<size_t>(w) * 3);
    }
  }

  DibLayout l_;
  int outBits_;
  std::vector<uint8_t> header_;
  std::array<RGBQUAD, 256> palette_;
  std::array<Channel, 3> masks_;  // red, green, blue
};

}  // namespace

// Relies on l having come from CheckDibHeader for the same in and inSize, which is what makes the
// header and colour table reads stay in bounds.
std::unique_ptr<FrameDecoder> OpenDibDecoder(const BITMAPINFOHEADER* in, size_t inSize, const DibLayout& l,
                                             bool want24) {
  std::array<Channel, 3> masks{};
  std::array<RGBQUAD, 256> palette{};
  const auto* base = reinterpret_cast<const uint8_t*>(in);
  int outBits = l.bitCount;
  if (in->biCompression == BI_BITFIELDS) {
    if (l.bitCount != 16 && l.bitCount != 32) return nullptr;
    // The three masks follow a plain header, or sit inside a larger one.
    const size_t at = sizeof(BITMAPINFOHEADER);
    // With biSize 40 the masks must fit in inSize, so at least 52 bytes are needed; a longer
    // header must itself reach 52.
    if (at + 3 * sizeof(DWORD) > (in->biSize > at ? in->biSize : inSize)) return nullptr;
    for (int i = 0; i < 3; ++i) {
      DWORD m;
      std::memcpy(&m, base + at + 4 * i, 4);
      if (l.bitCount == 16 && m > 0xFFFF) return nullptr;
      if (!Channel::Make(m, masks[i])) return nullptr;
    }
    outBits = 24;
  } else {
    // CheckDibHeader also lets depths 0, 2 and 12 through for other formats, so they are turned
    // away here.
    switch (l.bitCount) {
      case 1:
      case 4:
      case 8:
      case 16:
      case 24:
      case 32:
        break;
      default:
        return nullptr;
    }
    // biSizeImage is advisory here (writers put the unpadded size in it): frames are checked
    // against the padded size when decoded.
    if (want24) outBits = 24;
  }
  size_t colors = 0;
  if (l.bitCount <= 8) {
    colors = l.colors;
    // At most 256 entries can arrive here, since the count is capped by the depth. Indices beyond
    // a short table find zeroed entries and come out black.
    std::memcpy(palette.data(), base + l.tableOffset, colors * sizeof(RGBQUAD));
  }
  auto header = MakeDibHeader(l.width, l.height, outBits, palette.data(), outBits <= 8 ? colors : 0);
  return std::make_unique<DibDecoder>(l, outBits, std::move(header), palette, masks);
}

}  // namespace kv::codec
