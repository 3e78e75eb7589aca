// CMFrameProcessor: turns a video stream into a new one frame by frame, every frame a key frame in
// a temporary AVI file: converted to another stream's frame format before a paste, or run through
// a filter plug-in. The result is opened again as an ordinary stream for the caller to paste.
#pragma once

#include "filterhost/zunot.h"
#include "platform/avifile/avifile.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"
#include "streamhelp/progressinfo.h"

class CMFrameProcessor : public CObject {
 public:
  enum Result { kOk = 0, kCancelled = 1, kSizeDiffers = 2, kNoTempFile = 3, kWriteFailed = 4, kFailed = 5 };

  // Every frame of the source in the template stream's frame format. *ppOut is null unless 0.
  int ConvertStream(PAVISTREAM* ppOut, PAVISTREAM pSource, PAVISTREAM pTemplate);
  // The filter plug-in of a menu command over every frame of the source, through the engine's
  // filter host tool; the plug-in asks for its parameters at the first frame only. Progress goes
  // to the engine's main window: the message in the high word of dwNotify (0: none), the wParam
  // in the low word. *ppOut is null unless 0.
  int ApplyPlugIn(PAVISTREAM* ppOut, PAVISTREAM pSource, UINT nCommand, DWORD dwNotify);

  // The BITMAPINFOHEADER and colour table of the first decoded frame (the stored format for an
  // empty stream) in a new global block; null on failure.
  static LPBITMAPINFOHEADER GetFrameFormat(PAVISTREAM pStream, LONG* plSize);
  static void FreeFormat(LPBITMAPINFOHEADER lpbi);
  // Exchanges the first and third byte of every pixel of a 24-bit bottom-up DIB.
  static void SwapRedBlue(LPVOID lpBits, LONG lWidth, LONG lHeight);
  // SwapRedBlue from one image into another of the same size (the row padding copied as it is);
  // the two may be the same.
  static void CopySwapRedBlue(LPVOID lpDst, LPCVOID lpSrc, LONG lWidth, LONG lHeight);
  // The number of colour table entries that follow a header.
  static DWORD ColorCount(const BITMAPINFOHEADER* lpbi);

 private:
  // Sends the progress record to the main window when a message is given, each percentage once.
  class ProgressSender {
   public:
    ProgressSender(HWND hwnd, DWORD dwNotify);
    void Send(int nPercent, bool bAlways = false);
    bool Cancelled() const { return m_nMessage && m_Info.fCancel; }

   private:
    HWND m_hwnd;
    UINT m_nMessage;
    WPARAM m_wParam;
    int m_nLastPercent = -1;
    PROGRESSINFO m_Info{};
  };

  PAVISTREAM CreateDIBStreamFile(LPCSTR lpszName, PAVISTREAM pFormatOf);
  int ConvertFrames(LPCSTR lpszName, PAVISTREAM pSource, PAVISTREAM pTemplate);
  int RunPlugIn(LPCSTR lpszName, PAVISTREAM pSource, UINT nCommand, DWORD dwNotify);
  int FilterFrames(PAVISTREAM pSource, PGETFRAME pg, PAVISTREAM pTemp, UINT nCommand, ProgressSender& progress,
                   const BITMAPINFOHEADER& dst, const BITMAPINFOHEADER& work, HGLOBAL hImage, LPVOID backBuffer);
  int OpenResultStream(LPCSTR lpszName, PAVISTREAM* ppOut);
};
