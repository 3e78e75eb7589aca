/*
 * Passes image bytes to ImageMagick's MagickWand interface and brings the results back as a Raster
 * and IMG_* codes. Ping and decode share one path: Prepared adjusts the bytes, NewReader names the
 * coder, and ErrorOf translates a failure. Decoding first tries to keep the file's palette through
 * PaletteImage, and otherwise exports true colour and lets ConvertDepth reduce or widen it.
 * Encoding starts from a true-colour copy. Start must run before a wand is made, so that the
 * resource limits already hold, and the unique_ptr wrappers release wands on every early return.
 */
#include "platform/imaging/magick_codec.h"

#include <wand/MagickWand.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "platform/imaging/color_res.h"

namespace kv::imaging {
namespace {

constexpr MagickSizeType kMemoryLimit = MagickSizeType{256} << 20;
constexpr MagickSizeType kMapLimit = MagickSizeType{512} << 20;

void Start() {
  // Callers that arrive together wait here until the first has set the limits, so no wand is
  // created without them.
  static std::once_flag once;
  std::call_once(once, [] {
    MagickWandGenesis();
    // Limits on every decode: no image past the library's size, no pixel cache on disk, one
    // thread so that results never depend on scheduling.
    MagickSetResourceLimit(WidthResource, IMG_MAX_DIMENSION);
    MagickSetResourceLimit(HeightResource, IMG_MAX_DIMENSION);
    MagickSetResourceLimit(AreaResource, static_cast<MagickSizeType>(IMG_MAX_PIXELS));
    MagickSetResourceLimit(MemoryResource, kMemoryLimit);
    MagickSetResourceLimit(MapResource, kMapLimit);
    // Pixels go to heap memory first, then to mapped memory; with no disk allowance, an image that
    // fits neither fails instead of spilling to a file.
    MagickSetResourceLimit(DiskResource, 0);
    MagickSetResourceLimit(ThreadResource, 1);
    MagickSetResourceLimit(ListLengthResource, 4096);
  });
}

struct WandDeleter {
  void operator()(MagickWand* w) const { DestroyMagickWand(w); }
};
struct PixelDeleter {
  void operator()(PixelWand* w) const { DestroyPixelWand(w); }
};
struct IteratorDeleter {
  void operator()(PixelIterator* i) const { DestroyPixelIterator(i); }
};
using Wand = std::unique_ptr<MagickWand, WandDeleter>;

// The library's code for the wand's pending exception.
int ErrorOf(MagickWand* w) {
  // Type and text are both read before the exception is cleared, and the text must go back to
  // ImageMagick's own allocator.
  ExceptionType type = UndefinedException;
  char* text = MagickGetException(w, &type);
  std::string description = text ? text : "";
  if (text) MagickRelinquishMemory(text);
  MagickClearException(w);
  switch (type) {
    case ResourceLimitError:
    case ResourceLimitFatalError:
    case CacheError:
    case CacheFatalError:
      // These types cover exhausted memory as well as exceeded size limits, so the text decides
      // between the two codes.
      return description.find("memory") != std::string::npos ? IMG_ERROR_NOMEMORY : IMG_ERROR_TOOLARGE;
    case MissingDelegateError:
    case PolicyError:
      return IMG_ERROR_FORMAT;
    default:
      if (description.find("end-of-file") != std::string::npos || description.find("EndOfFile") != std::string::npos)
        return IMG_ERROR_SHORTFILE;
      return IMG_ERROR_DECODE;
  }
}

// Warnings rank below ErrorException and do not count as failure. The exception stays pending, so
// ErrorOf can still translate it afterwards.
bool Failed(MagickWand* w) {
  ExceptionType type = UndefinedException;
  char* text = MagickGetException(w, &type);
  if (text) MagickRelinquishMemory(text);
  return type >= ErrorException;
}

// Returns an empty pointer when no wand can be made, which callers report as IMG_ERROR_NOMEMORY.
Wand NewReader(const Format& format) {
  Start();
  Wand w(NewMagickWand());
  if (!w) return w;
  MagickSetFormat(w.get(), format.coder);
  // Our own fixed subimage text, never a path: read only the first image of a multi-image file.
  if (format.multiImage) MagickSetFilename(w.get(), "[0]");
  return w;
}

// The bytes as the decoder gets them. A BMP's file-size field is set to the file's length:
// writers often leave it 0, which ImageMagick takes for a corrupt file.
const Bytes& Prepared(const Format& format, const Bytes& data, Bytes* copy) {
  // The result refers either to data or to *copy, so both must outlive its use. Below 6 bytes the
  // size field at offsets 2 to 5 is incomplete and nothing is patched.
  if (format.code != IMG_FORMAT_BMP || data.size() < 6) return data;
  *copy = data;
  // Little-endian: a file of 1078 bytes (0x436) gets 36 04 00 00.
  for (int i = 0; i < 4; ++i) (*copy)[2 + i] = static_cast<uint8_t>(data.size() >> (8 * i));
  return *copy;
}

// Rounds 0..65535 to 0..255. As 65535 is 255 * 257, adding 128 rounds to nearest: 128 gives 0, 129
// gives 1 and 65535 gives 255.
uint8_t ToByte(Quantum q) { return static_cast<uint8_t>((static_cast<unsigned>(q) + 128) / 257); }

// The file's palette and indices, when the decoded image has a palette that fits the depth.
bool PaletteImage(MagickWand* w, int bpp, Raster* out) {
  // A false result means the caller should take the true-colour route; *out is written only on
  // success.
  std::unique_ptr<PixelWand, PixelDeleter> colour(NewPixelWand());
  std::vector<IMGPALENTRY> palette;
  // The palette's length is found by asking for entries until one fails. That failure leaves an
  // exception behind, which is cleared below so that a later ErrorOf cannot report it.
  while (palette.size() < 256 && MagickGetImageColormapColor(w, palette.size(), colour.get()))
    palette.push_back({ToByte(PixelGetRedQuantum(colour.get())), ToByte(PixelGetGreenQuantum(colour.get())),
                       ToByte(PixelGetBlueQuantum(colour.get())), 0});
  MagickClearException(w);
  // 17 colours at 4 bits exceed the 16 possible indices, so the image has to be mapped to fewer
  // colours instead.
  if (palette.empty() || palette.size() > (size_t{1} << bpp)) return false;
  Raster r = MakeRaster(static_cast<int>(MagickGetImageWidth(w)), static_cast<int>(MagickGetImageHeight(w)), bpp);
  std::unique_ptr<PixelIterator, IteratorDeleter> it(NewPixelIterator(w));
  if (!it) return false;
  for (int y = 0; y < r.height; ++y) {
    size_t n = 0;
    PixelWand** row = PixelGetNextIteratorRow(it.get(), &n);
    if (!row || n != static_cast<size_t>(r.width)) return false;
    uint8_t* dest = r.Top(y);
    for (int x = 0; x < r.width; ++x) {
      size_t index = static_cast<size_t>(PixelGetIndex(row[x]));
      // The palette may be shorter than 2^bpp, so an index is checked against its real length and
      // not against the depth.
      if (index >= palette.size()) return false;
      r.SetIndex(dest, x, static_cast<int>(index));
    }
  }
  r.palette = std::move(palette);
  *out = std::move(r);
  return true;
}

}  // namespace

int MagickPing(const Format& format, const Bytes& file, long long* width, long long* height) {
  Bytes copy;
  const Bytes& data = Prepared(format, file, &copy);
  Wand w = NewReader(format);
  if (!w) return IMG_ERROR_NOMEMORY;
  // Failed is asked as well because a call can return success while an error is pending.
  if (!MagickPingImageBlob(w.get(), data.data(), data.size()) || Failed(w.get())) return ErrorOf(w.get());
  // Selects the first image, so that the size is not taken from a later one.
  MagickSetFirstIterator(w.get());
  *width = static_cast<long long>(MagickGetImageWidth(w.get()));
  *height = static_cast<long long>(MagickGetImageHeight(w.get()));
  return IMG_SUCCESS;
}

int MagickDecode(const Format& format, const Bytes& file, int bpp, Raster* out) {
  Bytes copy;
  const Bytes& data = Prepared(format, file, &copy);
  Wand w = NewReader(format);
  if (!w) return IMG_ERROR_NOMEMORY;
  if (!MagickReadImageBlob(w.get(), data.data(), data.size()) || Failed(w.get())) return ErrorOf(w.get());
  // Only warnings can be pending here; dropping them keeps them out of later ErrorOf results.
  MagickClearException(w.get());
  MagickSetFirstIterator(w.get());
  long long width = static_cast<long long>(MagickGetImageWidth(w.get()));
  long long height = static_cast<long long>(MagickGetImageHeight(w.get()));
  int size = CheckSize(width, height, bpp);
  // A zero size comes from the file and not from the caller's arguments, so it is reported as a
  // decoding error.
  if (size != IMG_SUCCESS) return size == IMG_ERROR_INVALIDARG ? IMG_ERROR_DECODE : size;
  // Other colour spaces, such as CMYK, are converted first, since the palette and the BGR export
  // below are read as red, green and blue.
  ColorspaceType space = MagickGetImageColorspace(w.get());
  if (space != sRGBColorspace && space != RGBColorspace && space != GRAYColorspace &&
      !MagickTransformImageColorspace(w.get(), sRGBColorspace))
    return ErrorOf(w.get());

  if (bpp <= 8 && PaletteImage(w.get(), bpp, out)) return IMG_SUCCESS;
  // Alpha is kept only for a 32-bit result. Without it the export is 24-bit, and ConvertDepth
  // widens that if 32 bits were asked for.
  bool alpha = bpp == 32 && MagickGetImageAlphaChannel(w.get());
  int channels = alpha ? 4 : 3;
  Bytes pixels(static_cast<size_t>(width) * height * channels);
  if (!MagickExportImagePixels(w.get(), 0, 0, width, height, alpha ? "BGRA" : "BGR", CharPixel, pixels.data()))
    return ErrorOf(w.get());
  Raster tc = MakeRaster(static_cast<int>(width), static_cast<int>(height), alpha ? 32 : 24);
  // Exported rows are packed and run top first, while raster rows are padded and run bottom first,
  // so they are copied singly. At width 5 and 24 bits, 15 bytes go into a 16-byte row.
  for (int y = 0; y < tc.height; ++y)
    std::copy_n(pixels.data() + static_cast<size_t>(y) * width * channels, width * channels, tc.Top(y));
  *out = ConvertDepth(tc, bpp, IMG_CRF_OPTIMIZEDPALETTE);
  return IMG_SUCCESS;
}

int MagickEncode(const Format& format, const Raster& raster, Bytes* out) {
  Start();
  Raster tc = ToTrueColor(raster);
  Bytes pixels(static_cast<size_t>(tc.width) * tc.height * 3);
  for (int y = 0; y < tc.height; ++y)
    std::copy_n(tc.Top(y), static_cast<size_t>(tc.width) * 3, pixels.data() + static_cast<size_t>(y) * tc.width * 3);
  Wand w(NewMagickWand());
  if (!w) return IMG_ERROR_NOMEMORY;
  if (!MagickConstituteImage(w.get(), tc.width, tc.height, "BGR", CharPixel, pixels.data())) return ErrorOf(w.get());
  MagickSetImageDepth(w.get(), 8);
  // The pixels were handed over as true colour, so the palette form has to be requested again for
  // sources of 8 bits or fewer.
  if (raster.bpp <= 8 && !MagickSetImageType(w.get(), PaletteType)) return ErrorOf(w.get());
  MagickSetImageCompression(w.get(), NoCompression);
  MagickStripImage(w.get());
  // Rows are handed over top first; say so, or TGA's writer labels them with a bottom-left origin.
  MagickSetImageOrientation(w.get(), TopLeftOrientation);
  if (!MagickSetImageFormat(w.get(), format.coder)) return ErrorOf(w.get());
  size_t length = 0;
  unsigned char* blob = MagickGetImageBlob(w.get(), &length);
  // A blob may exist even though an error is pending; it is freed before the error is translated.
  if (!blob || Failed(w.get())) {
    if (blob) MagickRelinquishMemory(blob);
    return ErrorOf(w.get()) == IMG_ERROR_NOMEMORY ? IMG_ERROR_NOMEMORY : IMG_ERROR_FILEWRITE;
  }
  // The blob is ImageMagick's memory, so it is copied out and then released through its allocator.
  out->assign(blob, blob + length);
  MagickRelinquishMemory(blob);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
