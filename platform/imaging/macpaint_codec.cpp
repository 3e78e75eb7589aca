// MacPaint (.mac): a 512-byte header (after a 128-byte MacBinary header in files that kept
// their Macintosh resource information), then 720 lines of 576 pixels, each line packed with
// PackBits. Set bits are black.
#include "platform/imaging/bytes.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {
namespace {

constexpr int kWidth = 576, kHeight = 720, kLineBytes = kWidth / 8;

}  // namespace

int DecodeMacPaint(const Bytes& data, Raster* out) {
  ByteView v(data);
  size_t at = v.U8(0) == 0 && v.Match(65, "PNTG") ? 128 + 512 : 512;
  if (!v.Has(0, at)) return IMG_ERROR_SHORTFILE;
  Raster r = MakeRaster(kWidth, kHeight, 1);
  r.palette = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = r.Top(y);
    int filled = 0;
    while (filled < kLineBytes) {
      if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
      int n = static_cast<int8_t>(v.U8(at++));
      if (n >= 0) {  // n + 1 literal bytes
        if (!v.Has(at, n + 1) || filled + n + 1 > kLineBytes)
          return v.Has(at, n + 1) ? IMG_ERROR_BADDATA : IMG_ERROR_SHORTFILE;
        std::copy_n(v.data() + at, n + 1, row + filled);
        at += n + 1;
        filled += n + 1;
      } else if (n != -128) {  // the next byte 1 - n times
        if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
        if (filled + 1 - n > kLineBytes) return IMG_ERROR_BADDATA;
        std::fill_n(row + filled, 1 - n, v.data()[at++]);
        filled += 1 - n;
      }
    }
  }
  *out = std::move(r);
  return IMG_SUCCESS;
}

// A larger image is cut at 576 x 720; a smaller one is padded white. Expects the fixed
// black-and-white palette: index 0 black, 1 white.

int EncodeMacPaint(const Raster& r, Bytes* out) {
  Bytes b(512, 0);  // version 0: no brush patterns
  uint8_t line[kLineBytes];
  for (int y = 0; y < kHeight; ++y) {
    std::fill(std::begin(line), std::end(line), 0);
    if (y < r.height)
      for (int x = 0; x < std::min(r.width, kWidth); ++x)
        if (r.Index(r.Top(y), x) == 0) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    for (int i = 0; i < kLineBytes;) {
      int n = 1;
      while (i + n < kLineBytes && line[i + n] == line[i] && n < 128) ++n;
      if (n >= 2) {  // a repeat: 1 - n, then the byte
        b.push_back(static_cast<uint8_t>(257 - n));
        b.push_back(line[i]);
        i += n;
        continue;
      }
      int start = i;  // literal bytes up to the next repeat
      while (i < kLineBytes && i - start < 128 && !(i + 1 < kLineBytes && line[i] == line[i + 1])) ++i;
      if (i == start) ++i;
      b.push_back(static_cast<uint8_t>(i - start - 1));
      b.insert(b.end(), line + start, line + i);
    }
  }
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
