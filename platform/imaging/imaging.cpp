// The library's exported calls: bitmap records over a table of rasters, files through the
// format table.
#include "platform/imaging/imaging.h"

#include <cstring>
#include <new>

#include "platform/imaging/color_res.h"
#include "platform/imaging/file_io.h"
#include "platform/imaging/formats.h"
#include "platform/imaging/magick_codec.h"
#include "platform/imaging/own_codecs.h"
#include "platform/imaging/raster.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/memory.h"

using namespace kv::imaging;

namespace {

// Backs the exported calls with one shared table of rasters, created on first use. A caller's
// IMGBITMAP holds only a description and a handle; Lookup turns it into the Raster that owns the
// pixels, and Install puts a new Raster behind it. Loading goes from file bytes through Probe and
// a decoder to Install, saving from Lookup through Encode to the file. Guard stands around the
// work that allocates and turns memory failures into a return code.
kv::HandleTable<Raster>& Store() {
  static auto* table = new kv::HandleTable<Raster>;  // lives until exit
  return *table;
}

// The raster behind an allocated record whose description still matches it.
Raster* Lookup(const IMGBITMAP* b) {
  if (!b || !b->Allocated || !b->Handle) return nullptr;
  Raster* r = Store().Get(b->Handle);
  // Callers can write to the record's fields, so a size or depth that differs from the raster is
  // refused before anyone relies on it.
  if (!r || r->width != b->Width || r->height != b->Height || r->bpp != b->BitsPerPixel) return nullptr;
  return r;
}

// Must follow each change to a raster's shape, or Lookup will reject the record from then on.
void Describe(IMGBITMAP* b, const Raster& r) {
  b->Width = r.width;
  b->Height = r.height;
  b->BitsPerPixel = r.bpp;
  b->BytesPerLine = static_cast<LONG>(r.stride);
  b->Colors = r.bpp <= 8 ? static_cast<int>(r.palette.size()) : 0;
}

// Reads the handle first, so a record has to be zeroed before its first use. Clearing it makes a
// second call harmless; the size fields stay as they are.
void Drop(IMGBITMAP* b) {
  if (b->Handle) Store().Remove(b->Handle);
  b->Handle = 0;
  b->Allocated = FALSE;
  b->Addr = nullptr;
}

// Takes over r and frees the record's previous raster. The old one is gone even if Insert fails,
// so work that can fail belongs before this call.
int Install(IMGBITMAP* b, Raster&& r) {
  Drop(b);
  // Has to come before the move, which empties r.
  Describe(b, r);
  uint32_t h = Store().Insert(std::make_unique<Raster>(std::move(r)));
  if (!h) return IMG_ERROR_NOMEMORY;
  b->Handle = h;
  b->Allocated = TRUE;
  return IMG_SUCCESS;
}

// Runs a call, turning an allocation failure into its code.
template <class F>
int Guard(F&& f) {
  // length_error is what a vector throws when asked for more than its maximum size, so it counts
  // as a memory shortage. Other exceptions pass through.
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return IMG_ERROR_NOMEMORY;
  } catch (const std::length_error&) {
    return IMG_ERROR_NOMEMORY;
  }
}

// The header of a file of that format, its size as the decoder will see it.
int Probe(const Format& f, const Bytes& data, Header* h) {
  int r = ParseHeader(f.code, data, h);
  if (r != IMG_SUCCESS) return r;
  // The header supplies the depth, the ping the size. PCD and WMF have no size before this point,
  // and ImgLoadBitmap later compares the decoded raster with it.
  if (f.load == Codec::kMagick) {
    long long w = 0, ht = 0;
    r = MagickPing(f, data, &w, &ht);
    if (r != IMG_SUCCESS) return r;
    h->width = w;
    h->height = ht;
    r = CheckSize(w, ht, h->bpp);
    if (r != IMG_SUCCESS) return r == IMG_ERROR_INVALIDARG ? IMG_ERROR_DECODE : r;
  }
  return IMG_SUCCESS;
}

// Monochrome formats store 1 bit per pixel with the fixed black-and-white palette.
Raster ToBlackAndWhite(const Raster& r) {
  // A 1-bit raster may have white first in its palette, as DecodeGem's has, while EncodeGem
  // expects index 0 to be black. Going through true colour replaces the indexes by colours before
  // the fixed palette is applied.
  Raster mono = r.bpp == 1 ? ToTrueColor(r) : r;
  return ConvertDepth(mono, 1, IMG_CRF_FIXEDPALETTE);
}

int Encode(const Format& f, const Raster& r, Bytes* out) {
  switch (f.code) {
    case IMG_FORMAT_BMP:
      return EncodeBmp(r, out);
    case IMG_FORMAT_GIF:
      // GIF holds at most 256 colours an image, so deeper rasters are reduced first.
      return MagickEncode(f, r.bpp > 8 ? ConvertDepth(r, 8, IMG_CRF_OPTIMIZEDPALETTE) : r, out);
    case IMG_FORMAT_IMG:
      return EncodeGem(ToBlackAndWhite(r), out);
    case IMG_FORMAT_MSP:
      return EncodeMsp(ToBlackAndWhite(r), out);
    case IMG_FORMAT_MAC:
      return EncodeMacPaint(ToBlackAndWhite(r), out);
    case IMG_FORMAT_WMF:
      return EncodeWmf(r, out);
    case IMG_FORMAT_EPS:
      return EncodeEps(r, out);
    default:
      return f.save == Codec::kMagick ? MagickEncode(f, r, out) : IMG_ERROR_FORMAT;
  }
}

bool IsValidDepth(int bpp) { return ValidDepth(bpp); }

}  // namespace

// Finds the format from the content and writes info only on success. EPS files are described too,
// although they cannot be loaded, because Probe needs no decoder for them.
int ImgFileInfo(LPCSTR path, LPIMGFILEINFO info) {
  if (!path || !info) return IMG_ERROR_INVALIDARG;
  return Guard([&] {
    Bytes data;
    int r = ReadWholeFile(path, &data);
    if (r != IMG_SUCCESS) return r;
    const Format* f = FindFormat(Recognise(data, path));
    if (!f) return IMG_ERROR_FORMAT;
    Header h;
    r = Probe(*f, data, &h);
    if (r != IMG_SUCCESS) return r;
    info->Format = f->code;
    info->Width = static_cast<LONG>(h.width);
    info->Height = static_cast<LONG>(h.height);
    info->BitsPerPixel = h.bpp;
    return IMG_SUCCESS;
  });
}

// Describes a bitmap without giving it pixels; Lookup refuses the record until ImgAllocateBitmap
// or another call installs a raster. Bad arguments return before Drop, so they leave the record
// untouched.
int ImgInitBitmap(LPIMGBITMAP bitmap, LONG width, LONG height, int bitsPerPixel) {
  if (!bitmap) return IMG_ERROR_INVALIDARG;
  int r = CheckSize(width, height, bitsPerPixel);
  if (r != IMG_SUCCESS) return r;
  Drop(bitmap);
  bitmap->Width = width;
  bitmap->Height = height;
  bitmap->BitsPerPixel = bitsPerPixel;
  bitmap->BytesPerLine = static_cast<LONG>(Stride(width, bitsPerPixel));
  // The full palette size, such as 16 for 4 bits; 0 means no palette.
  bitmap->Colors = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
  return IMG_SUCCESS;
}

int ImgAllocateBitmap(LPIMGBITMAP bitmap) {
  if (!bitmap) return IMG_ERROR_INVALIDARG;
  // Checked again because the caller can change the fields after ImgInitBitmap.
  int r = CheckSize(bitmap->Width, bitmap->Height, bitmap->BitsPerPixel);
  if (r != IMG_SUCCESS) return r;
  return Guard([&] { return Install(bitmap, MakeRaster(bitmap->Width, bitmap->Height, bitmap->BitsPerPixel)); });
}

int ImgAccessBitmap(LPIMGBITMAP bitmap) {
  Raster* r = Lookup(bitmap);
  if (!r) return bitmap ? IMG_ERROR_NOBITMAP : IMG_ERROR_INVALIDARG;
  // Points into the raster's own buffer, so it must not be used after the bitmap is freed or
  // replaced.
  bitmap->Addr = r->bits.data();
  return IMG_SUCCESS;
}

// Only clears the address; the pixels stay. Accesses are not counted, so one release ends them
// all.
int ImgReleaseBitmap(LPIMGBITMAP bitmap) {
  if (!Lookup(bitmap)) return bitmap ? IMG_ERROR_NOBITMAP : IMG_ERROR_INVALIDARG;
  bitmap->Addr = nullptr;
  return IMG_SUCCESS;
}

// Succeeds for a record without a bitmap as well.
int ImgFreeBitmap(LPIMGBITMAP bitmap) {
  if (!bitmap) return IMG_ERROR_INVALIDARG;
  Drop(bitmap);
  return IMG_SUCCESS;
}

int ImgCopyBitmap(LPIMGBITMAP dest, const IMGBITMAP* src) {
  if (!dest) return IMG_ERROR_INVALIDARG;
  const Raster* r = Lookup(src);
  if (!r) return src ? IMG_ERROR_NOBITMAP : IMG_ERROR_INVALIDARG;
  if (dest == src) return IMG_SUCCESS;
  // The copy is complete before Install frees dest's old raster, so running out of memory while
  // copying leaves dest as it was.
  return Guard([&] { return Install(dest, Raster(*r)); });
}

UINT ImgGetBitmapPalette(const IMGBITMAP* bitmap, UINT start, UINT count, IMGPALENTRY* entries) {
  const Raster* r = Lookup(bitmap);
  // Refusing a start at or past the end also keeps the subtraction below from wrapping. With 16
  // entries, start 10 and count 20 copy 6.
  if (!r || !entries || start >= r->palette.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(r->palette.size()) - start);
  std::memcpy(entries, r->palette.data() + start, n * sizeof(IMGPALENTRY));
  return n;
}

// The caller names the format; the content is checked against it only by Probe and the decoder. A
// bitsPerPixel of 0 keeps the depth the header reports.
int ImgLoadBitmap(LPCSTR path, LPIMGBITMAP bitmap, int bitsPerPixel, int format) {
  if (!path || !bitmap || (bitsPerPixel != 0 && !IsValidDepth(bitsPerPixel))) return IMG_ERROR_INVALIDARG;
  const Format* f = FindFormat(format);
  if (!f || f->load == Codec::kNone) return IMG_ERROR_FORMAT;
  return Guard([&] {
    Bytes data;
    int r = ReadWholeFile(path, &data);
    if (r != IMG_SUCCESS) return r;
    Header h;
    r = Probe(*f, data, &h);
    if (r != IMG_SUCCESS) return r;
    int bpp = bitsPerPixel ? bitsPerPixel : h.bpp;
    Raster raster;
    if (f->load == Codec::kMagick) {
      r = MagickDecode(*f, data, bpp, &raster);
    } else {
      // The last branch takes whatever is neither GEM nor MSP, so a further format loaded by our
      // own code needs its own case here.
      r = f->code == IMG_FORMAT_IMG   ? DecodeGem(data, &raster)
          : f->code == IMG_FORMAT_MSP ? DecodeMsp(data, &raster)
                                      : DecodeMacPaint(data, &raster);
      // Our own decoders are not told the wanted depth, unlike MagickDecode, so the conversion
      // happens here.
      if (r == IMG_SUCCESS && raster.bpp != bpp) raster = ConvertDepth(raster, bpp, IMG_CRF_OPTIMIZEDPALETTE);
    }
    if (r != IMG_SUCCESS) return r;
    // Probe's size and the decoder's must agree; a mismatch is refused before the caller's bitmap
    // is touched.
    if (raster.width != h.width || raster.height != h.height) return IMG_ERROR_BADDATA;
    return Install(bitmap, std::move(raster));
  });
}

int ImgSaveBitmap(LPCSTR path, LPIMGBITMAP bitmap, int format, int bitsPerPixel, int option) {
  if (!path || !bitmap) return IMG_ERROR_INVALIDARG;
  const Raster* r = Lookup(bitmap);
  if (!r) return IMG_ERROR_NOBITMAP;
  const Format* f = FindFormat(format);
  if (!f || f->save == Codec::kNone) return IMG_ERROR_FORMAT;
  if (bitsPerPixel != 0 && !IsValidDepth(bitsPerPixel)) return IMG_ERROR_BITDEPTH;
  return Guard([&] {
    Bytes out;
    int bpp = bitsPerPixel ? bitsPerPixel : r->bpp;
    // Encode may change the depth once more: GIF is cut to 8 bits and the monochrome formats to 1,
    // whatever was asked for.
    int e = bpp == r->bpp ? Encode(*f, *r, &out) : Encode(*f, ConvertDepth(*r, bpp, IMG_CRF_OPTIMIZEDPALETTE), &out);
    if (e != IMG_SUCCESS) return e;
    // The file is opened only after encoding succeeded, so a codec failure does not truncate an
    // existing one.
    return WriteWholeFile(path, out);
  });
}

int ImgConvertFromDIB(LPIMGBITMAP bitmap, const BITMAPINFO* info, const void* bits) {
  if (!bitmap || !info || !bits) return IMG_ERROR_INVALIDARG;
  const BITMAPINFOHEADER& bih = info->bmiHeader;
  const auto* base = reinterpret_cast<const uint8_t*>(info);
  long long width, height;
  int bpp;
  DWORD compression = BI_RGB, used = 0;
  // The core header has 16-bit sizes and three-byte palette entries, and it cannot carry a
  // compression or a colour count.
  bool core = bih.biSize == sizeof(BITMAPCOREHEADER);
  if (core) {
    const auto* bch = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    width = static_cast<int16_t>(bch->bcWidth);
    height = static_cast<int16_t>(bch->bcHeight);
    bpp = bch->bcBitCount;
  } else if (bih.biSize >= sizeof(BITMAPINFOHEADER)) {
    width = bih.biWidth;
    height = bih.biHeight;
    bpp = bih.biBitCount;
    compression = bih.biCompression;
    used = bih.biClrUsed;
  } else {
    return IMG_ERROR_INVALIDARG;
  }
  bool topDown = height < 0;
  // Made positive in long long, where negating the smallest 32-bit height cannot overflow.
  height = topDown ? -height : height;
  if (!ValidDepth(bpp)) return IMG_ERROR_BITDEPTH;
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return IMG_ERROR_FORMAT;
  int size = CheckSize(width, height, bpp);
  if (size != IMG_SUCCESS) return size;
  return Guard([&] {
    Raster r = MakeRaster(static_cast<int>(width), static_cast<int>(height), bpp);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int row = 0; row < r.height; ++row)  // DIB rows are bottom-up unless the height is negative
      std::memcpy(r.bits.data() + row * r.stride, src + (topDown ? r.height - 1 - row : row) * r.stride, r.stride);
    if (bpp <= 8) {
      size_t n = size_t{1} << bpp;
      // A count of 0 means a full table, and a larger one than the depth allows is ignored.
      if (used && used < n) n = used;
      r.palette.resize(n);
      const uint8_t* table = base + bih.biSize;
      for (size_t i = 0; i < n; ++i) {
        // Entries are stored blue, green, red, so the bytes are swapped into the palette's
        // red-first order.
        const uint8_t* e = table + i * (core ? 3 : 4);
        r.palette[i] = {e[2], e[1], e[0], 0};
      }
    } else if (compression == BI_BITFIELDS) {
      DWORD masks[3];
      // The three masks follow the 40-byte header in the order red, green, blue.
      std::memcpy(masks, base + sizeof(BITMAPINFOHEADER), sizeof masks);
      // Moves the masked field down and scales it to 0..255: mask 0x7C00 gives shift 10 and max
      // 31, so a field of 16 becomes 131. The zero test is needed because __builtin_ctz is
      // undefined for 0.
      auto extract = [](DWORD v, DWORD mask) -> uint8_t {
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        DWORD max = mask >> shift;
        return static_cast<uint8_t>(((v & mask) >> shift) * 255 / max);
      };
      Raster tc = MakeRaster(r.width, r.height, 24);
      for (int y = 0; y < r.height; ++y) {
        const uint8_t* p = r.Top(y);
        uint8_t* q = tc.Top(y);
        for (int x = 0; x < r.width; ++x, q += 3) {
          DWORD v = bpp == 16
                        ? DWORD(p[2 * x] | (p[2 * x + 1] << 8))
                        : DWORD(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16) | (DWORD(p[4 * x + 3]) << 24));
          q[0] = extract(v, masks[2]);
          q[1] = extract(v, masks[1]);
          q[2] = extract(v, masks[0]);
        }
      }
      // The masks are gone once the pixels are true colour; this brings them back to the DIB's
      // depth in the raster's own layout.
      r = ConvertDepth(tc, bpp, 0);
    }
    return Install(bitmap, std::move(r));
  });
}

// Returns one movable block holding header, palette and rows, or null. The caller owns it and has
// to free it.
HGLOBAL ImgConvertToDIB(LPIMGBITMAP bitmap) {
  const Raster* r = Lookup(bitmap);
  if (!r) return nullptr;
  DWORD colours = r->bpp <= 8 ? static_cast<DWORD>(r->palette.size()) : 0;
  size_t bytes = sizeof(BITMAPINFOHEADER) + 4 * colours + r->bits.size();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes));
  if (!h) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = r->width;
  bih.biHeight = r->height;
  bih.biPlanes = 1;
  bih.biBitCount = static_cast<WORD>(r->bpp);
  bih.biCompression = BI_RGB;
  bih.biSizeImage = static_cast<DWORD>(r->bits.size());
  bih.biClrUsed = colours;
  std::memcpy(p, &bih, sizeof bih);
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + sizeof bih);
  for (DWORD i = 0; i < colours; ++i) table[i] = {r->palette[i].blue, r->palette[i].green, r->palette[i].red, 0};
  // The rows already lie bottom first, as a positive biHeight demands, so one copy takes them all.
  std::memcpy(p + sizeof bih + 4 * colours, r->bits.data(), r->bits.size());
  GlobalUnlock(h);
  return h;
}

// Replaces the raster's content under the same handle. The conversion finishes before the
// assignment, so a failed allocation in it leaves the old pixels in place.
int ImgColorResBitmap(LPIMGBITMAP bitmap, int bitsPerPixel, UINT flags) {
  Raster* r = Lookup(bitmap);
  if (!r) return bitmap ? IMG_ERROR_NOBITMAP : IMG_ERROR_INVALIDARG;
  if (!ValidDepth(bitsPerPixel)) return IMG_ERROR_BITDEPTH;
  return Guard([&] {
    *r = ConvertDepth(*r, bitsPerPixel, flags);
    Describe(bitmap, *r);
    // The pixels now sit in another buffer, so an address handed out by ImgAccessBitmap is renewed
    // in the record; copies the caller made of it are stale.
    if (bitmap->Addr) bitmap->Addr = r->bits.data();
    return IMG_SUCCESS;
  });
}
