/*
 * Names a file's format from its bytes and reads size and depth from the header without decoding
 * pixels. Recognise tries signatures and plausibility tests on header fields, then the path's
 * extension; ParseHeader takes a format code and runs the matching parser. The parsers pass their
 * result through Checked, which fills the Header and judges the size. PCD and WMF go round it and
 * leave the size at 0 for the decoder to supply.
 */
#include "platform/imaging/formats.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/imaging/bytes.h"

namespace kv::imaging {
namespace {

// Loading and saving pick their codec separately: BMP and WMF load through ImageMagick but are
// written by our own code, EPS can only be saved and PCD only loaded.
const Format kFormats[] = {
    {IMG_FORMAT_PCX, "PCX", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_GIF, "GIF", Codec::kMagick, Codec::kMagick, true},
    {IMG_FORMAT_TIF, "TIFF", Codec::kMagick, Codec::kMagick, true},
    {IMG_FORMAT_TGA, "TGA", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_BMP, "BMP", Codec::kMagick, Codec::kOwn, false},
    {IMG_FORMAT_JPEG, "JPEG", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_PNG, "PNG", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_WMF, "WMF", Codec::kMagick, Codec::kOwn, false},
    {IMG_FORMAT_EPS, "EPS", Codec::kNone, Codec::kOwn, false},
    {IMG_FORMAT_MAC, "", Codec::kOwn, Codec::kOwn, false},  // ImageMagick misreads MacPaint
    {IMG_FORMAT_IMG, "", Codec::kOwn, Codec::kOwn, false},
    {IMG_FORMAT_MSP, "", Codec::kOwn, Codec::kOwn, false},
    {IMG_FORMAT_RAS, "SUN", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_PCT, "PICT", Codec::kMagick, Codec::kMagick, false},
    {IMG_FORMAT_PCD, "PCD", Codec::kMagick, Codec::kNone, false},
};

// A dot before the last slash belongs to a directory, so "a.b/scan" has no extension while
// "a.b/Scan.TGA" gives ".tga".
std::string Extension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Two letters alone could begin a text file, so the size of the information header must be
// plausible as well.
bool IsBmp(const ByteView& v) {
  if (!v.Match(0, "BM") || !v.Has(14, 4)) return false;
  uint32_t size = v.LE32(14);
  return size == 12 || (size >= 16 && size <= 124);
}

// A single leading byte proves little, so version, encoding and bits per pixel must hold known
// values too.
bool IsPcx(const ByteView& v) {
  if (!v.Has(0, 128) || v.U8(0) != 0x0A || v.U8(2) != 1) return false;
  uint32_t version = v.U8(1), bits = v.U8(3);
  return (version == 0 || (version >= 2 && version <= 5)) && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// GEM has no signature; only the ranges of its header fields speak for it. The header length
// counts 16-bit words, so the minimum of 8 just covers the height at byte 14.
bool IsGem(const ByteView& v) {
  if (!v.Has(0, 16)) return false;
  uint32_t version = v.BE16(0), words = v.BE16(2), planes = v.BE16(4), pattern = v.BE16(6);
  return (version == 1 || version == 2) && words >= 8 && words <= 1024 && planes >= 1 && planes <= 8 && pattern >= 1 &&
         pattern <= 8 && v.BE16(12) > 0 && v.BE16(14) > 0;
}

bool IsWmf(const ByteView& v) {
  if (v.LE32(0) == 0x9AC6CDD7u) return true;
  uint32_t type = v.LE16(0);
  return v.Has(0, 18) && (type == 1 || type == 2) && v.LE16(2) == 9 && (v.LE16(4) == 0x0300 || v.LE16(4) == 0x0100);
}

// Fills the header before judging it, so out holds the values even when an error is returned. A
// size that CheckSize calls an invalid argument came from the file here, so it becomes bad data;
// other codes pass unchanged.
int Checked(Header* out, int format, long long w, long long h, int bpp) {
  out->format = format;
  out->width = w;
  out->height = h;
  out->bpp = bpp;
  if (w <= 0 || h <= 0) return IMG_ERROR_BADDATA;
  int r = CheckSize(w, h, bpp);
  return r == IMG_ERROR_INVALIDARG ? IMG_ERROR_BADDATA : r;
}

// Rounds up to a palette depth that a raster can have: 2 or 3 bits become 4, and 5 to 7 become 8.
int IndexDepth(unsigned bits) { return bits <= 1 ? 1 : bits <= 4 ? 4 : 8; }

int ParseBmp(const ByteView& v, Header* out) {
  if (!v.Has(14, 4)) return IMG_ERROR_SHORTFILE;
  uint32_t size = v.LE32(14);
  if (!v.Has(14, size)) return IMG_ERROR_SHORTFILE;
  long long w, h;
  uint32_t bits;
  // The 12-byte core header holds 16-bit sizes, which moves the bit count to another offset than
  // in the longer headers.
  if (size == 12) {
    w = v.LE16(18);
    h = v.LE16(20);
    bits = v.LE16(24);
  } else {
    if (size < 16) return IMG_ERROR_BADDATA;
    w = v.SLE32(18);
    // A negative height marks rows stored top first; widening before llabs lets even -2147483648
    // be negated.
    h = std::llabs(static_cast<long long>(v.SLE32(22)));
    bits = v.LE16(28);
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return IMG_ERROR_BADDATA;
  return Checked(out, IMG_FORMAT_BMP, w, h, static_cast<int>(bits));
}

// Walks the blocks to the first image descriptor and reports that image's size, not the logical
// screen's.
int ParseGif(const ByteView& v, Header* out) {
  if (!v.Has(0, 13)) return IMG_ERROR_SHORTFILE;
  size_t at = 13;
  uint32_t packed = v.U8(10);
  unsigned tableBits = (packed & 0x80) ? (packed & 7) + 1 : 8;
  // The colour table has three bytes an entry: packed & 7 equal to 7 means 256 entries, so 768
  // bytes are skipped and at becomes 781. Without a global table the depth stays at 8 bits unless
  // a local one follows.
  if (packed & 0x80) at += 3u << ((packed & 7) + 1);
  for (;;) {
    if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
    uint32_t block = v.U8(at);
    if (block == 0x2C) {
      if (!v.Has(at, 10)) return IMG_ERROR_SHORTFILE;
      uint32_t local = v.U8(at + 9);
      // A local table replaces the global one for this image, so its size decides the depth.
      if (local & 0x80) tableBits = (local & 7) + 1;
      return Checked(out, IMG_FORMAT_GIF, v.LE16(at + 5), v.LE16(at + 7), IndexDepth(tableBits));
    }
    if (block != 0x21) return IMG_ERROR_BADDATA;  // the trailer, or garbage, before any image
    // Steps over the introducer and the label to the first sub-block.
    at += 2;
    for (;;) {  // the extension's sub-blocks
      if (!v.Has(at, 1)) return IMG_ERROR_SHORTFILE;
      uint32_t n = v.U8(at);
      // One length byte plus n data bytes; a length of 0 ends the extension. The position grows on
      // each pass, so damaged data runs into the bounds check instead of looping forever.
      at += 1 + n;
      if (n == 0) break;
    }
  }
}

// Reads the first directory only, in the byte order given by the first two bytes. Each entry takes
// 12 bytes: tag, type, count, then a value or its offset.
int ParseTiff(const ByteView& v, Header* out) {
  if (!v.Has(0, 8)) return IMG_ERROR_SHORTFILE;
  bool big = v.Match(0, "MM");
  auto u16 = [&](size_t o) { return big ? v.BE16(o) : v.LE16(o); };
  auto u32 = [&](size_t o) { return big ? v.BE32(o) : v.LE32(o); };
  size_t ifd = u32(4);
  if (!v.Has(ifd, 2)) return IMG_ERROR_SHORTFILE;
  uint32_t entries = u16(ifd);
  if (!v.Has(ifd + 2, size_t{entries} * 12)) return IMG_ERROR_SHORTFILE;
  long long w = 0, h = 0;
  // These values hold for tags the file leaves out; a missing width or height stays 0 and is
  // refused by Checked.
  uint32_t bits = 1, samples = 1, photometric = 1;
  for (uint32_t i = 0; i < entries; ++i) {
    size_t e = ifd + 2 + size_t{i} * 12;
    uint32_t tag = u16(e), type = u16(e + 2), count = u32(e + 4);
    // SHORT values sit in the entry when they fit; only the first value of each tag matters.
    uint32_t value;
    if (type == 3) {
      // The value field is four bytes wide, so a third SHORT turns it into an offset, as with the
      // three bit depths of an RGB image.
      size_t at = count <= 2 ? e + 8 : u32(e + 8);
      if (!v.Has(at, 2)) return IMG_ERROR_BADDATA;
      value = u16(at);
    } else if (type == 4) {
      size_t at = count <= 1 ? e + 8 : u32(e + 8);
      if (!v.Has(at, 4)) return IMG_ERROR_BADDATA;
      value = u32(at);
    } else {
      // Entries of other types are passed over, which leaves the default for that tag.
      continue;
    }
    switch (tag) {
      case 256:
        w = value;
        break;
      case 257:
        h = value;
        break;
      case 258:
        bits = value;
        break;
      case 262:
        photometric = value;
        break;
      case 277:
        samples = value;
        break;
    }
  }
  int bpp;
  // Palette images (3) keep an index depth, single-sample grey (0 or 1) gets 1 or 8 bits, and RGB
  // (2) with a fourth sample gets 32. The rest reports 24, so 4-bit grey becomes 8 and grey with
  // alpha 24.
  if (photometric == 3)
    bpp = IndexDepth(bits);
  else if ((photometric == 0 || photometric == 1) && samples == 1)
    bpp = bits == 1 ? 1 : 8;
  else if (photometric == 2 && samples >= 4)
    bpp = 32;
  else
    bpp = 24;
  return Checked(out, IMG_FORMAT_TIF, w, h, bpp);
}

int ParsePcx(const ByteView& v, Header* out) {
  if (!v.Has(0, 128)) return IMG_ERROR_SHORTFILE;
  // The window's corners are inclusive: 0 to 639 is 640 pixels. Swapped corners give zero or less,
  // which Checked refuses.
  long long w = static_cast<long long>(v.LE16(8)) - v.LE16(4) + 1;
  long long h = static_cast<long long>(v.LE16(10)) - v.LE16(6) + 1;
  // Bits per plane times planes: 1 bit in 4 planes is 4, 8 bits in 3 planes is 24. Depths of 2 and
  // 3 are rounded up to 4 below.
  uint32_t depth = v.U8(3) * v.U8(65);
  int bpp = depth == 1 ? 1 : depth <= 4 && depth > 0 ? 4 : depth == 8 ? 8 : depth == 24 ? 24 : depth == 32 ? 32 : 0;
  if (!bpp) return IMG_ERROR_BADDATA;
  return Checked(out, IMG_FORMAT_PCX, w, h, bpp);
}

// Hops from segment to segment after the two-byte start marker until a frame header gives the
// size.
int ParseJpeg(const ByteView& v, Header* out) {
  size_t at = 2;
  for (;;) {
    if (!v.Has(at, 4)) return IMG_ERROR_SHORTFILE;
    if (v.U8(at) != 0xFF) return IMG_ERROR_BADDATA;
    uint32_t marker = v.U8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    uint32_t length = v.BE16(at + 2);
    if (length < 2) return IMG_ERROR_BADDATA;
    // C4, C8 and CC lie inside the range of frame markers but do not start a frame.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (!v.Has(at + 4, 6)) return IMG_ERROR_SHORTFILE;
      return Checked(out, IMG_FORMAT_JPEG, v.BE16(at + 7), v.BE16(at + 5), v.U8(at + 9) == 1 ? 8 : 24);
    }
    if (marker == 0xD9 || marker == 0xDA) return IMG_ERROR_BADDATA;  // no frame header before the data
    // The length counts its own two bytes but not the marker's: a first segment of length 16 moves
    // at from 2 to 20.
    at += 2 + length;
  }
}

int ParsePng(const ByteView& v, Header* out) {
  if (!v.Has(0, 26)) return IMG_ERROR_SHORTFILE;
  if (!v.Match(12, "IHDR")) return IMG_ERROR_BADDATA;
  uint32_t depth = v.U8(24), type = v.U8(25);
  // Samples of 16 bits count as 8, so 16-bit grey reports 8 and 16-bit RGB 24. Types other than 0,
  // 2 and 3 end up at 32.
  int bpp = type == 3 ? IndexDepth(depth) : type == 0 ? (depth == 1 ? 1 : 8) : type == 2 ? 24 : 32;
  return Checked(out, IMG_FORMAT_PNG, v.BE32(16), v.BE32(20), bpp);
}

// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. A combination that none of the tests
// accepts leaves bpp at 0 and is refused.
int ParseTga(const ByteView& v, Header* out) {
  if (!v.Has(0, 18)) return IMG_ERROR_SHORTFILE;
  uint32_t mapType = v.U8(1), type = v.U8(2), depth = v.U8(16);
  int bpp = 0;
  if ((type == 1 || type == 9) && mapType == 1 && depth == 8) bpp = 8;
  if ((type == 2 || type == 10) && mapType <= 1)
    bpp = depth == 15 || depth == 16 ? 16 : depth == 24 ? 24 : depth == 32 ? 32 : 0;
  if ((type == 3 || type == 11) && mapType == 0 && depth == 8) bpp = 8;
  if (!bpp) return IMG_ERROR_BADDATA;
  return Checked(out, IMG_FORMAT_TGA, v.LE16(12), v.LE16(14), bpp);
}

// The frame follows a 512-byte preamble and a two-byte size, as signed top, left, bottom and
// right. It tells no depth, so 24 is reported.
int ParsePict(const ByteView& v, Header* out) {
  if (!v.Has(512, 12)) return IMG_ERROR_SHORTFILE;
  long long w = static_cast<long long>(v.SBE16(520)) - v.SBE16(516);
  long long h = static_cast<long long>(v.SBE16(518)) - v.SBE16(514);
  return Checked(out, IMG_FORMAT_PCT, w, h, 24);
}

int ParseEps(const ByteView& v, Header* out) {
  // The bounding box comment, in points, among the first lines of the PostScript part.
  size_t start = 0, length = v.size();
  // A binary wrapper comes first in such files and gives the offset and length of the PostScript
  // part.
  if (v.LE32(0) == 0xC6D3D0C5u) {
    start = v.LE32(4);
    length = v.LE32(8);
    if (!v.Has(start, length)) return IMG_ERROR_SHORTFILE;
  }
  // The copy is bounded to 8192 bytes and ends in a null, which strtod needs to stop at.
  std::string text(reinterpret_cast<const char*>(v.data()) + start, std::min<size_t>(length, 8192));
  size_t at = text.find("%%BoundingBox:");
  if (at == std::string::npos) return IMG_ERROR_BADDATA;
  double box[4];
  const char* p = text.c_str() + at + 14;
  for (double& b : box) {
    char* end;
    b = std::strtod(p, &end);
    // Text in place of a number, such as "(atend)", stops here.
    if (end == p) return IMG_ERROR_BADDATA;
    p = end;
  }
  double w = box[2] - box[0], h = box[3] - box[1];
  // Written as a negated test so that NaN, which strtod can return and which fails every
  // comparison, is refused too. The upper limit keeps the casts below in range.
  if (!(w >= 1 && h >= 1 && w <= 1e6 && h <= 1e6)) return IMG_ERROR_BADDATA;
  return Checked(out, IMG_FORMAT_EPS, static_cast<long long>(w + 0.5), static_cast<long long>(h + 0.5), 24);
}

}  // namespace

// The pointer leads into a static table, so callers may keep it and must not free it.
const Format* FindFormat(int code) {
  for (const Format& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}

// The order matters: the looser tests for WMF, PCX and GEM come after the signatures, so they
// cannot claim a file that carries one.
int Recognise(const Bytes& data, const std::string& path) {
  ByteView v(data);
  if (IsBmp(v)) return IMG_FORMAT_BMP;
  if (v.Match(0, "GIF87a") || v.Match(0, "GIF89a")) return IMG_FORMAT_GIF;
  if ((v.Match(0, "II") && v.LE16(2) == 42) || (v.Match(0, "MM") && v.BE16(2) == 42)) return IMG_FORMAT_TIF;
  if (v.Match(0, "\x89PNG\r\n\x1a\n")) return IMG_FORMAT_PNG;
  if (v.Has(0, 3) && v.U8(0) == 0xFF && v.U8(1) == 0xD8 && v.U8(2) == 0xFF) return IMG_FORMAT_JPEG;
  if (v.BE32(0) == 0x59A66A95u) return IMG_FORMAT_RAS;
  if (v.Match(0, "DanM") || v.Match(0, "LinS")) return IMG_FORMAT_MSP;
  if (v.Match(0, "%!PS-Adobe-") || v.LE32(0) == 0xC6D3D0C5u) return IMG_FORMAT_EPS;
  if (v.Match(2048, "PCD_IPI")) return IMG_FORMAT_PCD;
  if (IsWmf(v)) return IMG_FORMAT_WMF;
  if (IsPcx(v)) return IMG_FORMAT_PCX;
  if (IsGem(v)) return IMG_FORMAT_IMG;
  // The name counts only when the content matched nothing: a PNG called scan.tga is still a PNG.
  std::string ext = Extension(path);
  if (ext == ".tga") return IMG_FORMAT_TGA;
  if (ext == ".pct") return IMG_FORMAT_PCT;
  if (ext == ".mac") return IMG_FORMAT_MAC;
  return IMG_FORMAT_UNKNOWN;
}

int ParseHeader(int format, const Bytes& data, Header* out) {
  ByteView v(data);
  switch (format) {
    case IMG_FORMAT_BMP:
      return ParseBmp(v, out);
    case IMG_FORMAT_GIF:
      return ParseGif(v, out);
    case IMG_FORMAT_TIF:
      return ParseTiff(v, out);
    case IMG_FORMAT_PCX:
      return ParsePcx(v, out);
    case IMG_FORMAT_JPEG:
      return ParseJpeg(v, out);
    case IMG_FORMAT_PNG:
      return ParsePng(v, out);
    case IMG_FORMAT_TGA:
      return ParseTga(v, out);
    case IMG_FORMAT_PCT:
      return ParsePict(v, out);
    case IMG_FORMAT_EPS:
      return ParseEps(v, out);
    case IMG_FORMAT_RAS: {
      if (!v.Has(0, 32)) return IMG_ERROR_SHORTFILE;
      uint32_t depth = v.BE32(12);
      // 32-bit files report 24.
      int bpp = depth == 1 ? 1 : depth == 8 ? 8 : depth == 24 || depth == 32 ? 24 : 0;
      if (!bpp) return IMG_ERROR_BADDATA;
      return Checked(out, format, v.BE32(4), v.BE32(8), bpp);
    }
    case IMG_FORMAT_MSP:
      if (!v.Has(0, 32)) return IMG_ERROR_SHORTFILE;
      return Checked(out, format, v.LE16(4), v.LE16(6), 1);
    case IMG_FORMAT_IMG: {
      if (!v.Has(0, 16)) return IMG_ERROR_SHORTFILE;
      uint32_t planes = v.BE16(4);
      if (planes < 1 || planes > 8) return IMG_ERROR_BADDATA;
      return Checked(out, format, v.BE16(12), v.BE16(14), IndexDepth(planes));
    }
    case IMG_FORMAT_MAC:
      if (!v.Has(0, 512)) return IMG_ERROR_SHORTFILE;
      // The picture size is fixed by the format, so only the presence of the first 512 bytes is
      // checked.
      return Checked(out, format, 576, 720, 1);
    case IMG_FORMAT_PCD:
    case IMG_FORMAT_WMF:  // the decoder tells the size; only files of the format reach it
      // The content is tested again because ImgLoadBitmap passes a format named by its caller, not
      // one found by Recognise.
      if (format == IMG_FORMAT_PCD ? !v.Match(2048, "PCD_IPI") : !IsWmf(v)) return IMG_ERROR_BADDATA;
      *out = Header{format, 0, 0, 24};
      return IMG_SUCCESS;
    default:
      return IMG_ERROR_FORMAT;
  }
}

}  // namespace kv::imaging
