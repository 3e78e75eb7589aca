// A child window that shows one CFilterDib unscaled, carries a movable XOR frame and tells its
// dialog about left button presses (code 2) and the end of a frame drag (code 1).
#pragma once

#include "filters/framework/preview/CFilterDib.h"
#include "platform/mfc/afxwin.h"

#define WM_PREVIEWNOTIFY (WM_USER + 413)
#define PREVIEW_DRAGEND 1
#define PREVIEW_BUTTONDOWN 2

class CPreviewWnd : public CWnd {
 public:
  BOOL Create(DWORD style, UINT id, const RECT& rect, CWnd* parent);
  void SetDib(CFilterDib* dib);
  void MoveFrame(const RECT& frame);
  void SetPickCursor(HCURSOR cursor);

  const RECT& Frame() const { return m_rcFrame; }
  const POINT& LastPoint() const { return m_ptLast; }
  BOOL Dragging() const { return m_bDragging; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawFrame(HDC hdc) const;
  void Notify(int code);
  void OnButtonDown(POINT pt);
  void OnMove(POINT pt);
  void OnButtonUp(POINT pt);

  HCURSOR m_hCursor = nullptr;
  UINT m_nID = 0;
  RECT m_rcWindow = {0, 0, 0, 0};
  bool m_bHaveSize = false;
  CFilterDib* m_pDib = nullptr;
  RECT m_rcFrame = {0, 0, 0, 0};
  POINT m_ptLast = {0, 0};
  BOOL m_bDragging = FALSE;
};
