// An owner-drawn button that shows one colour, raised or (selected) sunken; a press tells the
// dialog with WM_SWATCHCLICK and then inverts the selected flag.
#pragma once

#include "platform/mfc/afxwin.h"

#define WM_SWATCHCLICK (WM_USER + 422)

class CColorSwatch : public CWnd {
 public:
  void SetColor(COLORREF color);
  void SetSelected(BOOL selected);
  COLORREF Color() const { return m_color; }
  BOOL Selected() const { return m_bSelected; }
  void Draw(const DRAWITEMSTRUCT& item) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF m_color = ::GetSysColor(COLOR_BTNFACE);
  BOOL m_bSelected = FALSE;
};
