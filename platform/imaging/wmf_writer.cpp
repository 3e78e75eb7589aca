// A placeable Windows metafile holding the image as one StretchDIBits record.
#include <tuple>

#include "platform/imaging/bytes.h"
#include "platform/imaging/color_res.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {

int EncodeWmf(const Raster& source, Bytes* out) {
  if (source.width > 0x7FFF || source.height > 0x7FFF) return IMG_ERROR_TOOLARGE;
  // Metafile readers take DIBs of 1, 4, 8 and 24 bits.
  const Raster& r = source.bpp == 16 || source.bpp == 32 ? ToTrueColor(source) : source;
  uint32_t w = static_cast<uint32_t>(r.width), h = static_cast<uint32_t>(r.height);
  uint32_t colours = r.bpp <= 8 ? static_cast<uint32_t>(r.palette.size()) : 0;
  size_t dibBytes = 40 + 4 * colours + r.bits.size();
  if (dibBytes % 2) return IMG_ERROR_BADDATA;  // rows are 4-byte aligned, so this cannot happen
  uint32_t dibRecordWords = static_cast<uint32_t>(14 + dibBytes / 2);

  Bytes b;
  // Placeable header: key, handle, bounding box (one unit a pixel at 72 units per inch), checksum.
  uint32_t placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, w, h, 72, 0, 0};
  uint32_t check = 0;
  for (uint32_t word : placeable) {
    PutLE16(b, word);
    check ^= word;
  }
  PutLE16(b, check);
  uint32_t totalWords = 9 + 5 + 5 + dibRecordWords + 3;
  PutLE16(b, 1);  // in memory
  PutLE16(b, 9);
  PutLE16(b, 0x0300);
  PutLE32(b, totalWords);
  PutLE16(b, 0);  // no objects
  PutLE32(b, dibRecordWords);
  PutLE16(b, 0);
  // SetWindowOrg(0, 0), SetWindowExt(w, h): parameters in reverse order.
  for (auto [function, x, y] : {std::tuple{0x020Bu, 0u, 0u}, std::tuple{0x020Cu, w, h}}) {
    PutLE32(b, 5);
    PutLE16(b, function);
    PutLE16(b, y);
    PutLE16(b, x);
  }
  PutLE32(b, dibRecordWords);
  PutLE16(b, 0x0F43);                                                   // StretchDIBits
  PutLE32(b, 0x00CC0020);                                               // SRCCOPY
  PutLE16(b, 0);                                                        // DIB_RGB_COLORS
  for (uint32_t word : {h, w, 0u, 0u, h, w, 0u, 0u}) PutLE16(b, word);  // source, then destination
  PutLE32(b, 40);
  PutLE32(b, w);
  PutLE32(b, h);
  PutLE16(b, 1);
  PutLE16(b, static_cast<uint32_t>(r.bpp));
  PutLE32(b, 0);
  PutLE32(b, static_cast<uint32_t>(r.bits.size()));
  PutLE32(b, 2835);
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
  PutLE32(b, 3);  // end of file
  PutLE16(b, 0);
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
