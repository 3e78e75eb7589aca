// CMDrawBinder: binds the two drawing libraries at run time, FRAMEPEN (DIB drawing and pixel
// conversion) and WAVEPEN (waveforms), from the program directory, and offers one wrapper per
// operation. A missing library or entry never fails the start: its wrappers answer
// DRAWERR_UNSUPPORTED, so the program runs without pictures. The binder also names and removes the
// temporary stream files of the frame processor, in this process's private temporary directory.
#pragma once

#include "drawing/drawerr.h"
#include "drawing/frames/framepen.h"
#include "drawing/waveform/wavepen.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/afxwin.h"

class CMDrawBinder : public CObject {
 public:
  // Loads FRAMEPEN and WAVEPEN, looks up their entries and calls each INIT.
  CMDrawBinder();
  // QUIT and unload FRAMEPEN, then WAVEPEN; then removes the temporary stream files.
  ~CMDrawBinder() override;

  // FRAMEPEN. The libraries draw on the DC the CDC wraps (its GetSafeHdc).
  DRAWERR BeginDraw(HDRAWDIB* phdd);  // DRAWERR_FAILED when the library gives no handle
  DRAWERR EndDraw(HDRAWDIB hdd);
  // A null source rectangle draws the whole image (0, 0, biWidth, biHeight).
  DRAWERR DrawDIB(CDC* pDC, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, HDRAWDIB hdd, LPVOID lpBits, LPRECT lprcSrc);
  DRAWERR SetPalette(HDRAWDIB hdd, HPALETTE hpal);    // a palette of 0 takes the palette off
  DRAWERR GetPalette(HDRAWDIB hdd, HPALETTE* phpal);  // DRAWERR_FAILED when there is none
  // Null destination bits: only compares the sizes and fills in the destination's biSizeImage.
  DRAWERR ConvertDIB(LPBITMAPINFOHEADER lpbiDst, LPVOID lpDstBits, LPBITMAPINFOHEADER lpbiSrc, LPVOID lpSrcBits);

  // WAVEPEN.
  DRAWERR DrawWave(CDC* pDC, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                   BOOL fMerge);
  DRAWERR QuickDrawWave(CDC* pDC, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                        BOOL fMerge);

  // A new "~str....avi" file, made exclusively (mode 0600) in the private temporary directory,
  // for a temporary stream to be written into; FALSE (and an empty name) when none could be made.
  BOOL MakeTempStreamName(CString& strName);
  // Removes the "~str*.avi" files of the private temporary directory, which only this process
  // uses. 0.
  int DeleteTempStreamFiles();

 protected:
  HINSTANCE m_hFramePen = nullptr;
  LPFNFRAMEPENINIT m_pfnFrameInit = nullptr;
  LPFNFRAMEPENQUIT m_pfnFrameQuit = nullptr;
  LPFNFRAMEPENGETCAPS m_pfnFrameGetCaps = nullptr;
  LPFNFRAMEPENBEGINDRAW m_pfnBeginDraw = nullptr;
  LPFNFRAMEPENENDDRAW m_pfnEndDraw = nullptr;
  LPFNFRAMEPENDRAWDIB m_pfnDrawDib = nullptr;
  LPFNFRAMEPENSETPALETTE m_pfnSetPalette = nullptr;
  LPFNFRAMEPENGETPALETTE m_pfnGetPalette = nullptr;
  LPFNFRAMEPENCODEC m_pfnDecompressDib = nullptr;
  LPFNFRAMEPENCODEC m_pfnCompressDib = nullptr;
  LPFNFRAMEPENCONVERTDIB m_pfnConvertDib = nullptr;

  HINSTANCE m_hWavePen = nullptr;
  LPFNWAVEPENINIT m_pfnWaveInit = nullptr;
  LPFNWAVEPENQUIT m_pfnWaveQuit = nullptr;
  LPFNWAVEPENGETCAPS m_pfnWaveGetCaps = nullptr;
  LPFNWAVEPENDRAW m_pfnDraw = nullptr;
  LPFNWAVEPENDRAW m_pfnQuickDraw = nullptr;
};
