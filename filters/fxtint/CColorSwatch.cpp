/*
 * Keeps a swatch's colour and selected flag, and paints both when asked to draw. Each setter
 * stores its value before invalidating, so the repaint sees the new state.
 */
#include "filters/fxtint/CColorSwatch.h"

void CColorSwatch::SetColor(COLORREF color) {
  m_color = color;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CColorSwatch::SetSelected(BOOL selected) {
  m_bSelected = selected;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CColorSwatch::Draw(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  HBRUSH fill = ::CreateSolidBrush(m_color);
  ::FillRect(dc, &r, fill);
  ::DeleteObject(fill);
  ::InflateRect(&r, -1, -1);
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  // The first pen draws the left and top edges, the other the right and bottom ones: light first
  // looks raised, dark first sunken.
  HGDIOBJ old = ::SelectObject(dc, m_bSelected ? dark : light);
  ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  ::LineTo(dc, r.left, r.top);
  ::LineTo(dc, r.right - 1, r.top);
  ::SelectObject(dc, m_bSelected ? light : dark);
  ::LineTo(dc, r.right - 1, r.bottom - 1);
  ::LineTo(dc, r.left, r.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(light);
  ::DeleteObject(dark);
}

LRESULT CColorSwatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    ::SendMessage(::GetParent(m_hWnd), WM_SWATCHCLICK, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)), m_bSelected);
    // The parent has already handled the message, which carried the old flag: a raised swatch
    // sends 0 and then becomes selected.
    SetSelected(!m_bSelected);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
