// A 24-bit packed DIB in global memory (header, then bottom-up rows, no colour table), filled from
// the plug-in interface's row bands and drawn through DrawDib. Used by the filters with a preview.
#pragma once

#include "filterhost/PIFilter.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dib.h"
#include "platform/mfc/afx.h"
#include "platform/vfw/drawdib.h"

class CFilterDib : public CObject {
 public:
  CFilterDib() = default;
  ~CFilterDib() override;
  CFilterDib(const CFilterDib&) = delete;
  CFilterDib& operator=(const CFilterDib&) = delete;

  // Allocates a zeroed w x h DIB and writes its header; reports failures in a message box.
  BOOL Create(int w, int h);
  // The first pixel byte (behind the header), or null; every success wants an Unlock.
  BYTE* Lock();
  void Unlock();
  // Exchanges bytes 0 and 2 of every pixel: red-green-blue bands <-> blue-green-red for display.
  BOOL SwapRedBlue();
  // Copies the band's row into image row `rows.top` (counted from the top).
  BOOL WriteRect(const Rect& rows, const void* data);
  // Draws unscaled at the destination's top-left, clipped to the destination and the image.
  BOOL Draw(HDC hdc, const RECT& dest);
  int DrawDib(HDC hdc, const RECT& dest, const RECT& src);

  HGLOBAL Handle() const { return m_hDib; }
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Stride() const { return (m_nWidth * 24 + 31) / 32 * 4; }
  const RECT& SourceRect() const { return m_rcSource; }
  void SetSourceRect(const RECT& r) { m_rcSource = r; }
  void SetFirstDraw() { m_bFirstDraw = 1; }
  int LockCount() const { return m_nLockCount; }

 private:
  HGLOBAL m_hDib = nullptr;
  int16_t m_nWidth = 0;
  int16_t m_nHeight = 0;
  RECT m_rcSource = {0, 0, 0, 0};
  int16_t m_nLockCount = 0;
  int16_t m_bFirstDraw = 1;
  HDRAWDIB m_hDrawDib = nullptr;
};
