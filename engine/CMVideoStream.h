// CMVideoStream: the stream object of a 'vids' stream. It draws single frames (with an optional
// time stamp and frame number) and pastes clipboard video with a format check and a conversion
// into its own frame format.
#pragma once

#include <vector>

#include "drawing/frames/framepen.h"
#include "engine/CMStream.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"

class CMVideoStream : public CMStream {
 public:
  CMVideoStream(LPCSTR lpszFileName, LONG lParam);
  explicit CMVideoStream(PAVISTREAM pStream);
  ~CMVideoStream() override;

  // Key frames, data rate and the stream's own quality.
  int InitSaveOptions() override;
  // The source's frames in this stream's frame format, through the frame processor: 6 when the
  // frame sizes differ, 7 without a temporary file, 10 otherwise.
  int ConvertStream(PAVISTREAM pSource, PAVISTREAM* ppOut) override;
  // The clipboard's first video stream, converted first when its palette differs or it does not
  // paste as it is. Any failure brings back the state before.
  int Paste(const CMTimeValue* pPosition, const CMTimeValue* pLength) override;
  // TRUE when both streams have palettes and they differ.
  BOOL FormatDiffers(PAVISTREAM pSource);

  // The frame at the time, with the time stamp and frame number when they are shown.
  int DrawFrame(CDC* pDC, LPRECT lprcDst, const CMTimeValue* pTime, LPRECT lprcSrc);
  // Frame n; key frames go to the drawing library still compressed. hdd 0: a handle of its own.
  int DrawFrameAt(CDC* pDC, LPRECT lprcDst, LONG n, HDRAWDIB hdd, LPRECT lprcSrc);
  // The video part of the clip overview: thumbnails rendered once for the screen width and
  // subsampled to the rectangle; rebuild renders them again.
  int DrawThumbnailStrip(CDC* pDC, LPRECT lprc, BOOL bRebuild);
  // The own palette, else the engine's (may be null).
  CPalette* GetPalette() const;
  // The number of cached thumbnails.
  int GetThumbnailCount() const { return m_Thumbnails.GetSize(); }

  // Video filter plug-ins, through the engine's filter host tool (CMVideoStreamPlugIn.cpp).
  // Lists the plug-ins of a folder: non-zero when plug-in files were found, 0 without a tool.
  static BOOL ScanPlugIns(LPCSTR lpszFolder);
  // Appends one item per listed plug-in (ids from ID_PLUGIN_FIRST): 0, or 10 when none or no tool.
  static int GetPlugInMenu(HMENU hMenu);
  // Runs the plug-in of a menu command over a range (default: from 0 to the end). dwNotify: the
  // progress message in its high word (0: none), its wParam in the low word. 5 when cancelled or
  // failed, 7 without a temporary file, 8 when a frame cannot be written, 10 when the range or
  // the paste fails; any failure leaves the stream as it was.
  int ApplyPlugIn(UINT nCommand, DWORD dwNotify, const CMTimeValue* pStart = nullptr,
                  const CMTimeValue* pLength = nullptr);

 private:
  int BuildThumbnails(CDC* pDC, LPRECT lprcCell, HDRAWDIB hdd);
  int DrawThumbnails(CDC* pDC, LPRECT lprc, HDRAWDIB hdd);
  CPalette* CreatePalette(CDC* pDC, HDRAWDIB hdd);
  void DeleteThumbnails();
  void DeleteOwnPalette();
  int DrawDIB(CDC* pDC, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, LPVOID lpBits, HDRAWDIB hdd, LPRECT lprcSrc);
  CBitmap* ThumbnailAt(int i) const { return static_cast<CBitmap*>(m_Thumbnails.GetAt(i)); }

  CObArray m_Thumbnails;              // CBitmap*, owned: the cached thumbnails, left to right
  CPalette* m_pOwnPalette = nullptr;  // made for drawing when the engine has none, owned
};
