// CMFrameProcessor: turns a video stream into a new one frame by frame, every frame a key frame in
// a temporary AVI file: converted to another stream's frame format before a paste, or run through
// a filter plug-in. The result is opened again as an ordinary stream for the caller to paste.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"

class CMFrameProcessor : public CObject {
 public:
  enum Result { kOk = 0, kCancelled = 1, kSizeDiffers = 2, kNoTempFile = 3, kWriteFailed = 4, kFailed = 5 };

  // Every frame of the source in the template stream's frame format. *ppOut is null unless 0.
  int ConvertStream(PAVISTREAM* ppOut, PAVISTREAM pSource, PAVISTREAM pTemplate);
  // The filter plug-in over every frame of the source. *ppOut is null unless 0.
  int ApplyPlugIn(PAVISTREAM* ppOut, PAVISTREAM pSource, UINT nCommand, DWORD dwNotify);

  // The BITMAPINFOHEADER and colour table of the first decoded frame (the stored format for an
  // empty stream) in a new global block; null on failure.
  static LPBITMAPINFOHEADER GetFrameFormat(PAVISTREAM pStream, LONG* plSize);
  static void FreeFormat(LPBITMAPINFOHEADER lpbi);
  // Exchanges the first and third byte of every pixel of a 24-bit bottom-up DIB.
  static void SwapRedBlue(LPVOID lpBits, LONG lWidth, LONG lHeight);
  // The number of colour table entries that follow a header.
  static DWORD ColorCount(const BITMAPINFOHEADER* lpbi);

 private:
  PAVISTREAM CreateDIBStreamFile(LPCSTR lpszName, PAVISTREAM pFormatOf);
  int ConvertFrames(LPCSTR lpszName, PAVISTREAM pSource, PAVISTREAM pTemplate);
  int OpenResultStream(LPCSTR lpszName, PAVISTREAM* ppOut);
};
