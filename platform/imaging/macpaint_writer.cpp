// MacPaint (.mac): a 512-byte header, then 720 lines of 576 pixels, each line packed with
// PackBits. Set bits are black. A larger image is cut at 576 x 720; a smaller one is padded white.
#include "platform/imaging/bytes.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {

int EncodeMacPaint(const Raster& r, Bytes* out) {
  constexpr int kWidth = 576, kHeight = 720, kLineBytes = kWidth / 8;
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
