#include "platform/imaging/bytes.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {

// A Windows bitmap file is the DIB behind a 14-byte file header: rows and palette as they are.
int EncodeBmp(const Raster& r, Bytes* out) {
  uint32_t colours = r.bpp <= 8 ? static_cast<uint32_t>(r.palette.size()) : 0;
  uint32_t offset = 14 + 40 + 4 * colours;
  Bytes b;
  b.reserve(offset + r.bits.size());
  PutText(b, "BM");
  PutLE32(b, offset + static_cast<uint32_t>(r.bits.size()));
  PutLE32(b, 0);
  PutLE32(b, offset);
  PutLE32(b, 40);
  PutLE32(b, static_cast<uint32_t>(r.width));
  PutLE32(b, static_cast<uint32_t>(r.height));
  PutLE16(b, 1);
  PutLE16(b, static_cast<uint32_t>(r.bpp));
  PutLE32(b, 0);  // BI_RGB
  PutLE32(b, static_cast<uint32_t>(r.bits.size()));
  PutLE32(b, 2835);  // 72 dots per inch
  PutLE32(b, 2835);
  PutLE32(b, colours);
  PutLE32(b, 0);
  for (uint32_t i = 0; i < colours; ++i) {
    b.push_back(r.palette[i].blue);
    b.push_back(r.palette[i].green);
    b.push_back(r.palette[i].red);
    b.push_back(0);
  }
  b.insert(b.end(), r.bits.begin(), r.bits.end());
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
