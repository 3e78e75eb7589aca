// The device-independent bitmap of both AVI file handlers: a BITMAPINFO in global memory next to
// an imaging-library bitmap, loaded by content and saved by extension.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/windef.h"

struct FileFormatItem {
  char ext[5];  // the extension with its dot, lower case
  WORD fileType;
};

// The format code of an extension (with its dot, any case); 0 when it is not in the table.
WORD findFileType(LPCSTR extension);

class CMDib {
 public:
  CMDib();
  // A DIB of the caller's format and bits; the caller's BITMAPINFO is only read.
  CMDib(const BITMAPINFO* lpbi, const void* bits);
  virtual ~CMDib();
  CMDib(const CMDib&) = delete;
  CMDib& operator=(const CMDib&) = delete;

  BOOL Create(LONG width, LONG height, WORD bitCount, DWORD compression, LONG xRes, LONG yRes, DWORD clrUsed,
              DWORD clrImportant);
  BOOL Init(LONG width, LONG height, WORD bitCount, DWORD compression, LONG xRes, LONG yRes, DWORD clrUsed,
            DWORD clrImportant);
  BOOL InitBitmap();
  // The format of a BITMAPINFO of `size` bytes, with its colour table.
  BOOL Size(const BITMAPINFO* lpbi, DWORD size);
  BOOL Size(LONG width, LONG height, WORD bitCount);
  // Takes the caller's bits, which must be SizeImage bytes: 0 or AVIERR_UNSUPPORTED.
  LONG Set(const void* bits, DWORD size);
  BOOL NewColourResolution(WORD bitCount);
  void Free();
  void FreeBitmap();

  LONG Load(LPCSTR fileName);
  LONG Save(LPCSTR fileName);

  BYTE* Bitmap();
  BYTE* Pixel(LONG x, LONG y);  // x counts bytes
  BOOL Valid() const { return lpBitmapInfo != nullptr && allocated; }
  LPBITMAPINFO BitmapInfo() const { return lpBitmapInfo; }
  DWORD SizeBitmapInfo() const { return bitmapInfoSize; }
  DWORD SizeImage() const { return lpBitmapInfo ? lpBitmapInfo->bmiHeader.biSizeImage : 0; }
  LONG ScanLineWidth() const;
  LONG Width() const { return lpBitmapInfo ? lpBitmapInfo->bmiHeader.biWidth : 0; }
  LONG Height() const { return lpBitmapInfo ? lpBitmapInfo->bmiHeader.biHeight : 0; }
  WORD BitCount() const { return lpBitmapInfo ? lpBitmapInfo->bmiHeader.biBitCount : 0; }

  // The objects made through Create, and the imaging library they keep loaded.
  static WORD RefCount() { return m_refCount; }
  static HINSTANCE Library() { return m_hLibrary; }

 private:
  // Copies up to `entries` colour-table entries from the caller's table.
  void CopyColours(const RGBQUAD* table, DWORD entries);

  IMGBITMAP bitmap;
  DWORD bitmapInfoSize;
  LPBITMAPINFO lpBitmapInfo;
  BOOL locked;
  BOOL allocated;
  BOOL counted;

  static WORD m_refCount;
  static HINSTANCE m_hLibrary;
};
