/*
 * Keeps a picture in two halves that have to agree: a locked global block with a BITMAPINFO and
 * colour table, and an imaging-library bitmap with the pixels. Init builds the first half and only
 * prepares the second; InitBitmap, Set or Load then supply the pixels, and Valid reports whether
 * both are there. The flags allocated and locked record what FreeBitmap has to undo. Objects that
 * go through Create also share a counted hold on the imaging library, which the last of them lets
 * go. Load and Save translate the library's results to AVIERR codes.
 */
#include "handlers/filmstrip/cmdib/CMDib.h"

#include <cctype>
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"

namespace {

// The last entry's type of 0 ends the search in findFileType, so new entries go before it.
const FileFormatItem fileTable[] = {
    {".bmp", IMG_FORMAT_BMP}, {".eps", IMG_FORMAT_EPS},
    {".gif", IMG_FORMAT_GIF}, {".img", IMG_FORMAT_IMG},
    {".mac", IMG_FORMAT_MAC}, {".msp", IMG_FORMAT_MSP},
    {".pcd", IMG_FORMAT_PCD}, {".pct", IMG_FORMAT_PCT},
    {".pcx", IMG_FORMAT_PCX}, {".ras", IMG_FORMAT_RAS},
    {".tga", IMG_FORMAT_TGA}, {".tif", IMG_FORMAT_TIF},
    {".wmf", IMG_FORMAT_WMF}, {"", 0},
};

// The format codes that have a loader.
bool HasLoader(int format) {
  switch (format) {
    case IMG_FORMAT_PCX:
    case IMG_FORMAT_GIF:
    case IMG_FORMAT_TIF:
    case IMG_FORMAT_TGA:
    case IMG_FORMAT_BMP:
    case IMG_FORMAT_WMF:
    case IMG_FORMAT_EPS:
    case IMG_FORMAT_MAC:
    case IMG_FORMAT_IMG:
    case IMG_FORMAT_MSP:
    case IMG_FORMAT_RAS:
    case IMG_FORMAT_PCT:
    case IMG_FORMAT_PCD:
      return true;
    default:
      return false;
  }
}

// Meant for failures only: IMG_SUCCESS would fall to the default and come out as
// AVIERR_UNSUPPORTED, so Load tests for success first.
LONG LoadResult(int result) {
  switch (result) {
    case IMG_ERROR_NOMEMORY:
    case IMG_ERROR_TOOLARGE:
    case IMG_ERROR_NOBITMAP:
      return AVIERR_MEMORY;
    case IMG_ERROR_FILEREAD:
    case IMG_ERROR_BADDATA:
    case IMG_ERROR_SHORTFILE:
    case IMG_ERROR_DECODE:
      return AVIERR_FILEREAD;
    case IMG_ERROR_NOTFOUND:
    case IMG_ERROR_BADPATH:
    case IMG_ERROR_ACCESS:
    case IMG_ERROR_TOOMANYFILES:
    case IMG_ERROR_OPEN:
    case IMG_ERROR_CREATE:
      return AVIERR_FILEOPEN;
    default:
      return AVIERR_UNSUPPORTED;
  }
}

LONG SaveResult(int result) {
  switch (result) {
    case IMG_SUCCESS:
      return AVIERR_OK;
    case IMG_ERROR_NOTFOUND:
    case IMG_ERROR_BADPATH:
    case IMG_ERROR_ACCESS:
    case IMG_ERROR_CREATE:
      return AVIERR_FILEOPEN;
    case IMG_ERROR_FILEWRITE:
      return AVIERR_FILEWRITE;
    default:
      return AVIERR_UNSUPPORTED;
  }
}

// The imaging library's module, "leaddll.so" in the program directory. The handlers also link it,
// so loading it by name counts one more use of the module already there.
constexpr const char* kImagingLibrary = "LEADDLL.DLL";

}  // namespace

// Counts the objects whose counted flag is set, not all CMDib objects; one that only used Init,
// Size or Load is not included.
WORD CMDib::m_refCount = 0;
HINSTANCE CMDib::m_hLibrary = nullptr;

WORD findFileType(LPCSTR extension) {
  if (!extension) return 0;
  // Extensions longer than the table's four characters are not in it.
  size_t n = std::strlen(extension);
  // The array has five bytes with its terminator, so ".tif" fits and ".tiff" is refused here. The
  // zero-filled copy below therefore stays terminated.
  if (n == 0 || n >= sizeof(FileFormatItem::ext)) return 0;
  char ext[sizeof(FileFormatItem::ext)] = {};
  for (size_t i = 0; i < n; ++i) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[i])));
  for (const FileFormatItem* item = fileTable; item->fileType; ++item)
    if (std::strcmp(item->ext, ext) == 0) return item->fileType;
  return 0;
}

CMDib::CMDib() : bitmap{}, bitmapInfoSize(0), lpBitmapInfo(nullptr), locked(FALSE), allocated(FALSE), counted(FALSE) {}

// A constructor cannot return a failure, so a refused format or failed conversion shows only in
// Valid() being FALSE.
CMDib::CMDib(const BITMAPINFO* lpbi, const void* bits) : CMDib() {
  if (!lpbi) return;
  const BITMAPINFOHEADER& h = lpbi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return;
  if (!Create(h.biWidth, h.biHeight, h.biBitCount, h.biCompression, h.biXPelsPerMeter, h.biYPelsPerMeter, h.biClrUsed,
              h.biClrImportant))
    return;
  // The caller's table holds its own header's count of entries, not ours.
  DWORD callerEntries = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  // Init gives an uncompressed 8-bit picture 256 entries whatever the caller's count. With a
  // caller's biClrUsed of 16, 16 entries are copied and the other 240 stay zero; reading 256 would
  // run past the caller's table.
  CopyColours(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(lpbi) + h.biSize), callerEntries);
  if (bits) allocated = ImgConvertFromDIB(&bitmap, lpBitmapInfo, bits) == IMG_SUCCESS;
}

CMDib::~CMDib() {
  // Comes before the library is let go, because freeing the bitmap calls into it.
  Free();
  if (counted && --m_refCount == 0) {
    FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
  }
}

BOOL CMDib::Create(LONG width, LONG height, WORD bitCount, DWORD compression, LONG xRes, LONG yRes, DWORD clrUsed,
                   DWORD clrImportant) {
  if (!m_hLibrary) {
    HINSTANCE h = LoadLibrary(kImagingLibrary);
    // LoadLibrary's old convention: values up to 32 are error codes, not module handles.
    if (reinterpret_cast<uintptr_t>(h) <= 32) return FALSE;
    m_hLibrary = h;
  }
  if (!Init(width, height, bitCount, compression, xRes, yRes, clrUsed, clrImportant)) return FALSE;
  // An object may call Create repeatedly but is counted once, matching the single decrement in the
  // destructor.
  if (!counted) {
    counted = TRUE;
    ++m_refCount;
  }
  return TRUE;
}

// Sets up the format without pixels, so Valid() is FALSE afterwards. The arguments are checked
// before the old contents are freed: a refused size leaves the object as it was, while a failed
// allocation leaves it empty.
BOOL CMDib::Init(LONG width, LONG height, WORD bitCount, DWORD compression, LONG xRes, LONG yRes, DWORD clrUsed,
                 DWORD clrImportant) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = bitCount > 8 ? BI_RGB : compression;
  // Sizes a header cannot describe are refused rather than wrapped.
  if (width <= 0 || height <= 0 || bitCount == 0 || bitCount > 32) return FALSE;
  // Rows are padded to whole 32-bit units. A 24-bit row 5 pixels wide has 120 bits, rounded up to
  // 128, or 16 bytes; with a height of 2 the image takes 32 bytes. The 64-bit arithmetic lets the
  // next line see an overflow.
  unsigned long long image = ((static_cast<unsigned long long>(width) * bitCount + 31) & ~31ull) / 8 * height;
  if (image > 0xFFFFFFFFull) return FALSE;
  h.biSizeImage = static_cast<DWORD>(image);
  h.biXPelsPerMeter = xRes;
  h.biYPelsPerMeter = yRes;
  // Uncompressed and RLE8 pictures of 8 bits or fewer get a full table, 16 entries at 4 bits and
  // 256 at 8; otherwise the caller's count stands.
  h.biClrUsed = bitCount <= 8 && (compression == BI_RGB || compression == BI_RLE8) ? 1u << bitCount : clrUsed;
  h.biClrImportant = clrImportant;
  // At 8 bits with 256 entries this is 40 + 1024 = 1064 bytes. The limit below catches a huge
  // caller's count before it is cut to a DWORD.
  unsigned long long infoSize = sizeof(BITMAPINFOHEADER) + 4ull * h.biClrUsed;
  if (infoSize > 0x7FFFFFFFull) return FALSE;

  Free();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, static_cast<DWORD>(infoSize));
  if (!block) return FALSE;
  lpBitmapInfo = static_cast<LPBITMAPINFO>(GlobalLock(block));
  bitmapInfoSize = static_cast<DWORD>(infoSize);
  std::memcpy(lpBitmapInfo, &h, sizeof h);
  FreeBitmap();
  ImgInitBitmap(&bitmap, width, height, bitCount);
  return TRUE;
}

void CMDib::CopyColours(const RGBQUAD* table, DWORD entries) {
  if (!lpBitmapInfo || !table) return;
  // The smaller count wins, so neither the caller's table nor this object's block is overrun.
  DWORD n = lpBitmapInfo->bmiHeader.biClrUsed < entries ? lpBitmapInfo->bmiHeader.biClrUsed : entries;
  std::memcpy(lpBitmapInfo->bmiColors, table, n * sizeof(RGBQUAD));
}

BOOL CMDib::InitBitmap() {
  if (!lpBitmapInfo) return FALSE;
  FreeBitmap();
  const BITMAPINFOHEADER& h = lpBitmapInfo->bmiHeader;
  if (ImgInitBitmap(&bitmap, h.biWidth, h.biHeight, h.biBitCount) != IMG_SUCCESS ||
      ImgAllocateBitmap(&bitmap) != IMG_SUCCESS) {
    // A failure discards the format as well, so BitmapInfo() becomes null and the object is empty.
    Free();
    return FALSE;
  }
  allocated = TRUE;
  return TRUE;
}

// Any failure leaves the object empty, not with its former format. lpbi must not be this object's
// own BitmapInfo(), because Init frees that block before the colours are copied from lpbi.
BOOL CMDib::Size(const BITMAPINFO* lpbi, DWORD size) {
  if (!lpbi || size < sizeof(BITMAPINFOHEADER) || lpbi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      lpbi->bmiHeader.biSize > size) {
    Free();
    return FALSE;
  }
  const BITMAPINFOHEADER& h = lpbi->bmiHeader;
  if (!Init(h.biWidth, h.biHeight, h.biBitCount, h.biCompression, h.biXPelsPerMeter, h.biYPelsPerMeter, h.biClrUsed,
            h.biClrImportant)) {
    Free();
    return FALSE;
  }
  // Only the entries that lie within the given size are copied; the rest stay zero.
  CopyColours(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(lpbi) + h.biSize),
              (size - h.biSize) / sizeof(RGBQUAD));
  if (!InitBitmap() || !Valid()) {
    Free();
    return FALSE;
  }
  return TRUE;
}

BOOL CMDib::Size(LONG width, LONG height, WORD bitCount) {
  return Init(width, height, bitCount, 0, 0, 0, 0, 0) && InitBitmap();
}

LONG CMDib::Set(const void* bits, DWORD size) {
  if (!lpBitmapInfo || !bits || size != SizeImage()) return AVIERR_UNSUPPORTED;
  // The old pixels go before the conversion, so if it fails the format remains but Valid() is
  // FALSE until a later Set or InitBitmap succeeds.
  FreeBitmap();
  allocated = ImgConvertFromDIB(&bitmap, lpBitmapInfo, bits) == IMG_SUCCESS;
  return allocated ? AVIERR_OK : AVIERR_UNSUPPORTED;
}

BOOL CMDib::NewColourResolution(WORD bitCount) {
  if (!Valid()) return FALSE;
  if (bitCount == BitCount()) return TRUE;
  if (ImgColorResBitmap(&bitmap, bitCount, IMG_CRF_OPTIMIZEDPALETTE) != IMG_SUCCESS) return FALSE;
  // The header keeps describing the bits: the bit count, the image size and, at 8 bits or
  // fewer, the new palette.
  if (bitCount <= 8) {
    DWORD entries = 1u << bitCount;
    DWORD infoSize = sizeof(BITMAPINFOHEADER) + 4 * entries;
    HGLOBAL block = GlobalHandle(lpBitmapInfo);
    // The block has to be unlocked before it can move, which makes the old lpBitmapInfo pointer
    // stale until it is locked again.
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, infoSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
    lpBitmapInfo = static_cast<LPBITMAPINFO>(GlobalLock(block));
    if (!grown) {  // the bits no longer match the old table
      FreeBitmap();
      return FALSE;
    }
    bitmapInfoSize = infoSize;
    IMGPALENTRY palette[256] = {};
    ImgGetBitmapPalette(&bitmap, 0, entries, palette);
    for (DWORD i = 0; i < entries; ++i)
      lpBitmapInfo->bmiColors[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    lpBitmapInfo->bmiHeader.biClrUsed = entries;
  }
  lpBitmapInfo->bmiHeader.biBitCount = bitCount;
  lpBitmapInfo->bmiHeader.biSizeImage = static_cast<DWORD>(bitmap.BytesPerLine) * static_cast<DWORD>(bitmap.Height);
  return TRUE;
}

void CMDib::Free() {
  FreeBitmap();
  if (lpBitmapInfo) {
    // Only the locked pointer is kept, so the handle is recovered from it.
    HGLOBAL block = GlobalHandle(lpBitmapInfo);
    GlobalUnlock(block);
    GlobalFree(block);
    lpBitmapInfo = nullptr;
  }
  bitmapInfoSize = 0;
}

void CMDib::FreeBitmap() {
  // Access is released before the bitmap is freed. Clearing both flags lets the many callers
  // repeat this call without freeing twice.
  if (locked) ImgReleaseBitmap(&bitmap);
  if (allocated) ImgFreeBitmap(&bitmap);
  locked = FALSE;
  allocated = FALSE;
}

LONG CMDib::Load(LPCSTR fileName) {
  IMGFILEINFO info{};
  int r = ImgFileInfo(fileName, &info);
  if (r != IMG_SUCCESS) return LoadResult(r);
  // From here the earlier picture is gone, even when the format then turns out to have no loader.
  if (!Init(info.Width, info.Height, static_cast<WORD>(info.BitsPerPixel), 0, 0, 0, 0, 0)) return AVIERR_MEMORY;
  if (!HasLoader(info.Format)) return AVIERR_UNSUPPORTED;
  r = ImgLoadBitmap(fileName, &bitmap, info.BitsPerPixel, info.Format);
  if (r != IMG_SUCCESS) return LoadResult(r);
  allocated = TRUE;
  // The header was built from ImgFileInfo's answer, so a bitmap that differs from it is dropped;
  // otherwise SizeImage and ScanLineWidth would misdescribe the pixels.
  if (bitmap.Width != Width() || bitmap.Height != Height() || bitmap.BitsPerPixel != BitCount()) {
    FreeBitmap();
    return AVIERR_FILEREAD;
  }
  if (info.BitsPerPixel <= 8) {
    DWORD n = static_cast<DWORD>(bitmap.Colors);
    // The palette may name more colours than the table has room for; the surplus is left out.
    if (n > lpBitmapInfo->bmiHeader.biClrUsed) n = lpBitmapInfo->bmiHeader.biClrUsed;
    HGLOBAL temp = GlobalAlloc(GMEM_MOVEABLE, n * sizeof(IMGPALENTRY));
    if (!temp) return AVIERR_MEMORY;
    auto* entries = static_cast<IMGPALENTRY*>(GlobalLock(temp));
    n = ImgGetBitmapPalette(&bitmap, 0, n, entries);
    for (DWORD i = 0; i < n; ++i)  // red, green, blue into the table's blue, green, red
      lpBitmapInfo->bmiColors[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    GlobalUnlock(temp);
    GlobalFree(temp);
  }
  return AVIERR_OK;
}

LONG CMDib::Save(LPCSTR fileName) {
  if (!fileName) return AVIERR_UNSUPPORTED;
  const char* slash = std::strrchr(fileName, '/');
  // The search starts at the last slash, so the dot in "takes.old/clip" is not mistaken for an
  // extension.
  const char* dot = std::strrchr(slash ? slash : fileName, '.');
  if (!dot) return AVIERR_UNSUPPORTED;
  WORD type = findFileType(dot);
  int bits = BitCount();
  int r;
  switch (type) {
    case IMG_FORMAT_BMP:
      r = ImgSaveBitmap(fileName, &bitmap, type, bits, 1);
      break;
    case IMG_FORMAT_TIF:
      r = ImgSaveBitmap(fileName, &bitmap, type, bits, 0);
      break;
    case IMG_FORMAT_GIF:
      // GIF holds at most 8 bits per pixel, so the picture's own depth is not passed on.
      r = ImgSaveBitmap(fileName, &bitmap, type, 8, 0);
      break;
    case IMG_FORMAT_IMG:
    case IMG_FORMAT_MAC:
    case IMG_FORMAT_MSP:
      r = ImgSaveBitmap(fileName, &bitmap, type, 0, 0);
      break;
    case IMG_FORMAT_EPS:
    case IMG_FORMAT_PCT:
    case IMG_FORMAT_PCX:
    case IMG_FORMAT_RAS:
    case IMG_FORMAT_TGA:
    case IMG_FORMAT_WMF:
      r = ImgSaveBitmap(fileName, &bitmap, type, bits, 0);
      break;
    default:  // not in the table, or .pcd, which has no saver
      return AVIERR_UNSUPPORTED;
  }
  return SaveResult(r);
}

BYTE* CMDib::Bitmap() {
  if (!allocated) return nullptr;
  // Access is taken on first use and kept until FreeBitmap, so repeated calls do not nest it. The
  // returned pointer must not be used after anything that frees the bitmap.
  if (!locked) {
    if (ImgAccessBitmap(&bitmap) != IMG_SUCCESS) return nullptr;
    locked = TRUE;
  }
  return bitmap.Addr;
}

BYTE* CMDib::Pixel(LONG x, LONG y) {
  BYTE* bits = Bitmap();
  // There is no range check. In a 24-bit picture 5 pixels wide the row step is 16, so Pixel(3, 1)
  // is byte 19, the start of the second pixel in the second stored row.
  return bits ? bits + static_cast<ptrdiff_t>(y) * ScanLineWidth() + x : nullptr;
}

LONG CMDib::ScanLineWidth() const {
  if (!lpBitmapInfo) return 0;
  const BITMAPINFOHEADER& h = lpBitmapInfo->bmiHeader;
  // Uses the same rounding as Init, so that this width times the height equals the biSizeImage set
  // there: 33 pixels at 1 bit round up to 64 bits, or 8 bytes.
  return static_cast<LONG>(((static_cast<long long>(h.biWidth) * h.biBitCount + 31) & ~31ll) / 8);
}
