// Microsoft Paint (.msp), monochrome: a 32-byte little-endian header, then for version 1 the
// rows as they are, for version 2 a map of each row's encoded size and the run-length rows.
#include "platform/imaging/bytes.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {

int DecodeMsp(const Bytes& data, Raster* out) {
  ByteView v(data);
  if (!v.Has(0, 32)) return IMG_ERROR_SHORTFILE;
  bool version2 = v.Match(0, "LinS");
  if (!version2 && !v.Match(0, "DanM")) return IMG_ERROR_BADDATA;
  int width = static_cast<int>(v.LE16(4)), height = static_cast<int>(v.LE16(6));
  int size = CheckSize(width, height, 1);
  // A zero width or height in the header is the file's error, not a bad argument.
  if (size != IMG_SUCCESS) return size == IMG_ERROR_INVALIDARG ? IMG_ERROR_BADDATA : size;
  Raster r = MakeRaster(width, height, 1);
  r.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};  // set bits are white
  size_t lineBytes = (static_cast<size_t>(width) + 7) / 8;
  if (!version2) {
    // Rows in the file are padded to whole bytes only, those of the raster to 4 bytes: at width
    // 10, 2 bytes are copied into a 4-byte row.
    if (!v.Has(32, lineBytes * height)) return IMG_ERROR_SHORTFILE;
    for (int y = 0; y < height; ++y) std::copy_n(v.data() + 32 + y * lineBytes, lineBytes, r.Top(y));
    *out = std::move(r);
    return IMG_SUCCESS;
  }
  size_t map = 32;
  // The encoded rows follow the map directly; with 100 rows they start at 32 + 200 = 232.
  size_t at = map + 2 * static_cast<size_t>(height);
  if (!v.Has(map, 2 * static_cast<size_t>(height))) return IMG_ERROR_SHORTFILE;
  for (int y = 0; y < height; ++y) {
    size_t encoded = v.LE16(map + 2 * y);
    uint8_t* row = r.Top(y);
    if (encoded == 0) {  // an empty entry is a white row
      std::fill_n(row, lineBytes, 0xFF);
      continue;
    }
    if (!v.Has(at, encoded)) return IMG_ERROR_SHORTFILE;
    size_t p = at, end = at + encoded, filled = 0;
    while (p < end && filled < lineBytes) {
      uint32_t type = v.U8(p++);
      // A zero byte introduces a run, and any other value is a count of literal bytes: 00 05 FF
      // gives five white bytes, 02 AA 0F gives AA 0F. Bytes beyond the row's width are dropped.
      if (type == 0) {
        if (p + 2 > end) return IMG_ERROR_BADDATA;
        uint32_t count = v.U8(p), value = v.U8(p + 1);
        p += 2;
        for (uint32_t i = 0; i < count && filled < lineBytes; ++i) row[filled++] = static_cast<uint8_t>(value);
      } else {
        if (p + type > end) return IMG_ERROR_BADDATA;
        for (uint32_t i = 0; i < type && filled < lineBytes; ++i) row[filled++] = v.data()[p + i];
        p += type;
      }
    }
    std::fill(row + filled, row + lineBytes, 0xFF);
    // The next row starts where the map says, even if this one filled up before using all its
    // bytes.
    at = end;
  }
  *out = std::move(r);
  return IMG_SUCCESS;
}

// Version 2. Expects the fixed black-and-white palette: index 0 black, 1 white.
int EncodeMsp(const Raster& r, Bytes* out) {
  if (r.width > 0xFFFF || r.height > 0xFFFF) return IMG_ERROR_TOOLARGE;
  // Written low byte first, the first two words spell "LinS". These 12 words, the checksum and
  // three zero words make up the 32 bytes.
  uint32_t words[12] = {0x694C, 0x536E, uint32_t(r.width), uint32_t(r.height), 1, 1,
                        1,      1,      uint32_t(r.width), uint32_t(r.height), 0, 0};
  Bytes b;
  uint32_t check = 0;
  for (uint32_t w : words) {
    PutLE16(b, w);
    // The checksum is the XOR of the preceding words, so XORing all 13 gives 0.
    check ^= w;
  }
  PutLE16(b, check);
  for (int i = 0; i < 3; ++i) PutLE16(b, 0);
  size_t lineBytes = (static_cast<size_t>(r.width) + 7) / 8;
  Bytes rows;
  std::vector<uint32_t> sizes;
  Bytes line(lineBytes);
  for (int y = 0; y < r.height; ++y) {
    std::fill(line.begin(), line.end(), 0xFF);  // padding bits white
    for (int x = 0; x < r.width; ++x)
      if (r.Index(r.Top(y), x) == 0) line[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    size_t before = rows.size();
    for (size_t i = 0; i < lineBytes;) {
      size_t n = 1;
      while (i + n < lineBytes && line[i + n] == line[i] && n < 255) ++n;
      // A run costs three bytes, so two equal bytes gain nothing and stay literal.
      if (n >= 3) {
        rows.push_back(0);
        rows.push_back(static_cast<uint8_t>(n));
        rows.push_back(line[i]);
        i += n;
        continue;
      }
      size_t start = i;  // literal bytes up to the next run of three
      while (i < lineBytes && i - start < 255) {
        // This cannot stop at the first byte, because a run of three there was taken above. The
        // count is therefore at least 1 and is never mistaken for the zero that marks a run.
        if (i + 2 < lineBytes && line[i] == line[i + 1] && line[i] == line[i + 2]) break;
        ++i;
      }
      rows.push_back(static_cast<uint8_t>(i - start));
      rows.insert(rows.end(), line.begin() + start, line.begin() + i);
    }
    // A map entry has only 16 bits for a row's size.
    if (rows.size() - before > 0xFFFF) return IMG_ERROR_TOOLARGE;
    sizes.push_back(static_cast<uint32_t>(rows.size() - before));
  }
  for (uint32_t s : sizes) PutLE16(b, s);
  b.insert(b.end(), rows.begin(), rows.end());
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
