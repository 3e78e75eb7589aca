// The imaging library: image files in many formats, held as bottom-up DIB-ordered bitmaps.
// The module is found in the program directory as "leaddll.so".
//
// Every call returns IMG_SUCCESS (1) or one of the negative IMG_ERROR_* codes, except where noted.
// A bitmap record is either all zero or was set up by one of these calls; its storage belongs to
// the library and is reached through the record's handle, so a stale record fails, never crashes.
#pragma once

#include "platform/kernel/dib.h"
#include "platform/kernel/windef.h"

// Format codes (file information, loading and saving).
#define IMG_FORMAT_UNKNOWN 0
#define IMG_FORMAT_PCX 1  // ZSoft Paintbrush
#define IMG_FORMAT_GIF 2
#define IMG_FORMAT_TIF 3  // TIFF
#define IMG_FORMAT_TGA 4  // Truevision Targa (no signature: by extension)
#define IMG_FORMAT_BMP 6  // Windows and OS/2 bitmaps
#define IMG_FORMAT_JPEG 10
#define IMG_FORMAT_PNG 11
#define IMG_FORMAT_WMF 15  // Windows metafile
#define IMG_FORMAT_EPS 16  // Encapsulated PostScript
#define IMG_FORMAT_MAC 51  // MacPaint (no signature: by extension)
#define IMG_FORMAT_IMG 52  // GEM raster
#define IMG_FORMAT_MSP 53  // Microsoft Paint
#define IMG_FORMAT_RAS 55  // Sun raster
#define IMG_FORMAT_PCT 56  // Macintosh PICT (no signature: by extension)
#define IMG_FORMAT_PCD 57  // Kodak Photo CD

// Results.
#define IMG_SUCCESS 1
#define IMG_ERROR_NOMEMORY -1   // an allocation failed
#define IMG_ERROR_TOOLARGE -2   // width, height or size past the library's limits
#define IMG_ERROR_NOBITMAP -3   // the bitmap has no memory
#define IMG_ERROR_FILEREAD -4   // reading the file failed
#define IMG_ERROR_FILEWRITE -5  // writing the file failed
#define IMG_ERROR_BADDATA -6    // the file's header or data is invalid
#define IMG_ERROR_SHORTFILE -7  // the file ends early
#define IMG_ERROR_NOTFOUND -8   // no such file
#define IMG_ERROR_BADPATH -9    // a folder of the path does not exist
#define IMG_ERROR_ACCESS -10    // permission denied
#define IMG_ERROR_TOOMANYFILES -11
#define IMG_ERROR_OPEN -12        // the file cannot be opened for another reason
#define IMG_ERROR_INVALIDARG -13  // a bad argument or an uninitialised record
#define IMG_ERROR_CREATE -14      // the file cannot be created
#define IMG_ERROR_BITDEPTH -15    // the format cannot hold that many bits per pixel
#define IMG_ERROR_FORMAT -16      // format not recognised, or no loader or saver for it
#define IMG_ERROR_DECODE -19      // the decoder found the image data corrupt

// Limits applied before any pixel memory is allocated.
#define IMG_MAX_DIMENSION 16384
#define IMG_MAX_PIXELS (1L << 25)

// Colour-resolution flags (ImgColorResBitmap). Going to 8 bits or fewer, the palette is either
// fixed (1 bit: black and white; 4 bits: the 16 VGA colours; 8 bits: a 6x6x6 colour cube and 40
// greys) or optimised for the image (its own colours when they fit, else a median cut); pixels
// take the nearest palette colour. Going up, the flags are ignored. Other bits are ignored.
#define IMG_CRF_FIXEDPALETTE 0x0000
#define IMG_CRF_OPTIMIZEDPALETTE 0x0001

struct IMGFILEINFO {
  int Format;  // IMG_FORMAT_*
  LONG Width;
  LONG Height;
  int BitsPerPixel;  // 1, 4, 8, 16, 24 or 32: what a load gives unless told otherwise
};
typedef IMGFILEINFO* LPIMGFILEINFO;

// Palette entries in red, green, blue order.
struct IMGPALENTRY {
  BYTE red;
  BYTE green;
  BYTE blue;
  BYTE flags;
};

struct IMGBITMAP {
  LONG Width;
  LONG Height;
  int BitsPerPixel;   // 1, 4, 8, 16 (5-5-5), 24 (blue, green, red) or 32 (blue, green, red, unused)
  LONG BytesPerLine;  // rows padded to 4 bytes
  int Colors;         // palette entries: up to 2^BitsPerPixel at 8 bits or fewer, else 0
  BOOL Allocated;     // the bitmap has memory
  BYTE* Addr;         // bottom row first, while the memory is accessed; NULL otherwise
  DWORD Handle;       // the library's storage for this bitmap; 0 for none
};
typedef IMGBITMAP* LPIMGBITMAP;

// What a file holds: recognised by its content; TGA, PICT and MacPaint (which have no
// signature) by the file's extension. Fails with IMG_ERROR_FORMAT when not recognised.
KVAPI int ImgFileInfo(LPCSTR path, LPIMGFILEINFO info);

// Sets up the record for an image of that size and depth, without memory. A record that had
// memory is freed first.
KVAPI int ImgInitBitmap(LPIMGBITMAP bitmap, LONG width, LONG height, int bitsPerPixel);
// Gives an initialised record zeroed memory (and a black palette at 8 bits or fewer).
KVAPI int ImgAllocateBitmap(LPIMGBITMAP bitmap);
// Makes Addr point at the memory, or clears it again.
KVAPI int ImgAccessBitmap(LPIMGBITMAP bitmap);
KVAPI int ImgReleaseBitmap(LPIMGBITMAP bitmap);
// Frees the memory; the record keeps its size and depth.
KVAPI int ImgFreeBitmap(LPIMGBITMAP bitmap);
// dest becomes an independent copy of src (dest's own memory is freed first).
KVAPI int ImgCopyBitmap(LPIMGBITMAP dest, const IMGBITMAP* src);
// Palette entries start.. into entries; returns how many were copied.
KVAPI UINT ImgGetBitmapPalette(const IMGBITMAP* bitmap, UINT start, UINT count, IMGPALENTRY* entries);

// Loads the file, which must hold the given format (as ImgFileInfo reports it), into the record,
// converted to bitsPerPixel (0 keeps the depth ImgFileInfo reports).
KVAPI int ImgLoadBitmap(LPCSTR path, LPIMGBITMAP bitmap, int bitsPerPixel, int format);
// Saves the bitmap in the format, converted to bitsPerPixel first (0 keeps its depth); the
// format's writer stores those colours at the nearest depth it can hold. option is the caller's
// format-specific value; every writer here writes its format's plain form and ignores it.
KVAPI int ImgSaveBitmap(LPCSTR path, LPIMGBITMAP bitmap, int format, int bitsPerPixel, int option);

// The record becomes a bitmap of the DIB (a BITMAPINFOHEADER or BITMAPCOREHEADER, its colour
// table, then bits), uncompressed or with bit fields. The bits hold the DIB's whole image.
KVAPI int ImgConvertFromDIB(LPIMGBITMAP bitmap, const BITMAPINFO* info, const void* bits);
// A packed DIB (BITMAPINFOHEADER, colour table, bits) in a new moveable global block; 0 on failure.
KVAPI HGLOBAL ImgConvertToDIB(LPIMGBITMAP bitmap);
// Converts the bitmap in place to the depth (1, 4, 8, 16, 24 or 32), see IMG_CRF_*.
KVAPI int ImgColorResBitmap(LPIMGBITMAP bitmap, int bitsPerPixel, UINT flags);
