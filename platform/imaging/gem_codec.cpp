// GEM raster (.img), monochrome: big-endian header, then each scan line as solid runs, pattern
// runs and bit strings, with a vertical-replication item that repeats the line that follows.
#include "platform/imaging/bytes.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {
namespace {

// Reads and writes single-plane GEM rasters. DecodeGem checks the header, rebuilds each packed
// line in a buffer and copies it to one or more rows; EncodeGem groups equal lines and cuts each
// into solid runs and bit strings. Set bits are black in the file: the decoder expresses this
// through its palette, the encoder by setting a bit for index 0.
constexpr uint32_t kMicrons = 85;  // pixel size in microns: about 300 dots per inch

}  // namespace

int DecodeGem(const Bytes& data, Raster* out) {
  ByteView v(data);
  if (!v.Has(0, 16)) return IMG_ERROR_SHORTFILE;
  uint32_t headerWords = v.BE16(2), planes = v.BE16(4), patternLength = v.BE16(6);
  int width = static_cast<int>(v.BE16(12)), height = static_cast<int>(v.BE16(14));
  if (planes != 1) return IMG_ERROR_FORMAT;  // colour GEM images are not read
  if (headerWords < 8 || patternLength < 1 || patternLength > 8) return IMG_ERROR_BADDATA;
  int size = CheckSize(width, height, 1);
  if (size != IMG_SUCCESS) return size == IMG_ERROR_INVALIDARG ? IMG_ERROR_BADDATA : size;
  Raster r = MakeRaster(width, height, 1);
  r.palette = {{255, 255, 255, 0}, {0, 0, 0, 0}};  // set bits are black
  size_t lineBytes = (static_cast<size_t>(width) + 7) / 8;
  Bytes line(lineBytes);
  // The header length counts 16-bit words, so 8 words put the first line at byte 16, and longer
  // headers are skipped whole.
  size_t at = size_t{headerWords} * 2;
  int y = 0;
  while (y < height) {
    uint32_t repeat = 1;
    // Must be tested before the line's items: read as an item, the two zeros would be a pattern
    // run of count 0.
    if (v.Has(at, 4) && v.U8(at) == 0 && v.U8(at + 1) == 0 && v.U8(at + 2) == 0xFF) {
      repeat = v.U8(at + 3);
      at += 4;
    }
    size_t filled = 0;
    while (filled < lineBytes) {
      if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
      uint32_t op = v.U8(at++);
      if (op == 0) {  // pattern run
        if (!v.Has(at, 1 + patternLength)) return IMG_ERROR_SHORTFILE;
        uint32_t count = v.U8(at++);
        for (uint32_t i = 0; i < count; ++i)
          for (uint32_t j = 0; j < patternLength && filled < lineBytes; ++j) line[filled++] = v.data()[at + j];
        // The pattern is stored once whatever the count, and is skipped whole even if the line
        // filled up early.
        at += patternLength;
      } else if (op == 0x80) {  // bit string
        if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
        uint32_t count = v.U8(at++);
        if (!v.Has(at, count)) return IMG_ERROR_SHORTFILE;
        for (uint32_t i = 0; i < count && filled < lineBytes; ++i) line[filled++] = v.data()[at + i];
        at += count;
      } else {  // solid run
        // The top bit is the colour and the rest a length in bytes: 0x85 means five bytes of 0xFF,
        // or 40 black pixels.
        uint8_t value = (op & 0x80) ? 0xFF : 0x00;
        for (uint32_t i = 0; i < (op & 0x7F) && filled < lineBytes; ++i) line[filled++] = value;
      }
    }
    // Repeats beyond the last row are cut; a count of 0 consumes the line without drawing it.
    for (uint32_t i = 0; i < repeat && y < height; ++i, ++y) std::copy(line.begin(), line.end(), r.Top(y));
  }
  *out = std::move(r);
  return IMG_SUCCESS;
}

// Expects the fixed black-and-white palette: index 0 black, 1 white.
int EncodeGem(const Raster& r, Bytes* out) {
  // Both sizes go into 16-bit header fields.
  if (r.width > 0xFFFF || r.height > 0xFFFF) return IMG_ERROR_TOOLARGE;
  Bytes b;
  for (uint32_t word : {1u, 8u, 1u, 2u, kMicrons, kMicrons, uint32_t(r.width), uint32_t(r.height)}) PutBE16(b, word);
  size_t lineBytes = (static_cast<size_t>(r.width) + 7) / 8;
  auto fileLine = [&](int y) {  // set bits are black, padding bits white
    Bytes line(lineBytes, 0);
    // Pixel 9, if black, sets 0x40 in byte 1.
    for (int x = 0; x < r.width; ++x)
      if (r.Index(r.Top(y), x) == 0) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return line;
  };
  for (int y = 0; y < r.height;) {
    Bytes line = fileLine(y);
    // The count has one byte, so 600 equal rows become groups of 255, 255 and 90.
    int same = 1;
    while (y + same < r.height && same < 255 && fileLine(y + same) == line) ++same;
    if (same > 1) {
      for (uint8_t c : {0, 0, 0xFF}) b.push_back(c);
      b.push_back(static_cast<uint8_t>(same));
    }
    for (size_t i = 0; i < lineBytes;) {
      uint8_t c = line[i];
      if (c == 0x00 || c == 0xFF) {
        // At least 1 and at most 127, so the byte written is never 0x00 or 0x80, which would start
        // a pattern run or a bit string.
        size_t n = 1;
        while (i + n < lineBytes && line[i + n] == c && n < 127) ++n;
        b.push_back(static_cast<uint8_t>((c ? 0x80 : 0) | n));
        i += n;
      } else {
        size_t n = 1;
        while (i + n < lineBytes && line[i + n] != 0x00 && line[i + n] != 0xFF && n < 255) ++n;
        b.push_back(0x80);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), line.begin() + i, line.begin() + i + n);
        i += n;
      }
    }
    y += same;
  }
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
