/*
 * Shows a borrowed image and lets the user drag a frame over it. The frame is drawn by inversion,
 * so drawing it twice at one place removes it; every move therefore erases the old frame, changes
 * m_rcFrame and draws again. Mouse messages pass through OnButtonDown, OnMove and OnButtonUp, and
 * Notify reports the press and the end of a drag to the parent.
 */
#include "filters/framework/preview/CPreviewWnd.h"

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

POINT PointOf(LPARAM lParam) {
  // The casts keep the sign: during capture the pointer can be left of or above the window, and
  // 0xFFFF must read as -1, not 65535.
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

}  // namespace

BOOL CPreviewWnd::Create(DWORD style, UINT id, const RECT& rect, CWnd* parent) {
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW, nullptr,
                                   reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNSHADOW + 1)));
  if (!CWnd::Create(cls, "", style, rect, parent, id)) return FALSE;
  m_nID = id;
  if (!m_hCursor) m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  // WM_SIZE may already have recorded the size during creation. The first size is kept and later
  // serves as the drag limit and the drawing area.
  if (!m_bHaveSize) {
    ::GetClientRect(m_hWnd, &m_rcWindow);
    m_bHaveSize = true;
  }
  return TRUE;
}

void CPreviewWnd::SetDib(CFilterDib* dib) {
  m_pDib = dib;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPreviewWnd::SetPickCursor(HCURSOR cursor) { m_hCursor = cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW); }

void CPreviewWnd::MoveFrame(const RECT& frame) {
  HDC hdc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  // Erasing needs the old rectangle, so this comes before the assignment. An empty frame was never
  // drawn and is skipped on either side.
  if (hdc && !IsEmpty(m_rcFrame)) DrawFrame(hdc);
  m_rcFrame = frame;
  if (hdc && !IsEmpty(m_rcFrame)) DrawFrame(hdc);
  if (hdc) ::ReleaseDC(m_hWnd, hdc);
}

void CPreviewWnd::DrawFrame(HDC hdc) const {
  // Each row of a monochrome bitmap fills a whole WORD, though only 8 pixels are used; alternating
  // 0xAA and 0x55 give the checkerboard.
  static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, kChecker);
  HBRUSH brush = bits ? ::CreatePatternBrush(bits) : nullptr;
  if (!brush) {
    if (bits) ::DeleteObject(bits);
    return;
  }
  ::UnrealizeObject(brush);
  HGDIOBJ old = ::SelectObject(hdc, brush);
  // The side strips leave out the top and bottom ones, since a corner inverted twice would vanish.
  // With v = 4, a frame 80 high has sides of 72.
  const int v = ::GetSystemMetrics(SM_CYFRAME);
  const int s = ::GetSystemMetrics(SM_CXFRAME);
  const RECT& r = m_rcFrame;
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  ::PatBlt(hdc, r.left, r.top, w, v, PATINVERT);
  ::PatBlt(hdc, r.left, r.bottom - v, w, v, PATINVERT);
  ::PatBlt(hdc, r.left, r.top + v, s, h - 2 * v, PATINVERT);
  ::PatBlt(hdc, r.right - s, r.top + v, s, h - 2 * v, PATINVERT);
  ::SelectObject(hdc, old);
  ::DeleteObject(brush);
  ::DeleteObject(bits);
}

void CPreviewWnd::Notify(int code) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent)
    ::SendMessage(parent, WM_PREVIEWNOTIFY, m_nID,
                  MAKELONG(static_cast<WORD>(reinterpret_cast<uintptr_t>(m_hWnd)), code));
}

void CPreviewWnd::OnButtonDown(POINT pt) {
  m_ptLast = pt;
  m_bDragging = FALSE;
  if (!IsEmpty(m_rcFrame) && ::PtInRect(&m_rcFrame, pt)) {
    // Capture keeps the moves and the release coming to this window when the pointer leaves it. A
    // press outside the frame starts no drag but is still reported.
    m_bDragging = TRUE;
    ::SetCapture(m_hWnd);
  }
  Notify(PREVIEW_BUTTONDOWN);
}

void CPreviewWnd::OnMove(POINT pt) {
  if (!m_bDragging) {
    ::SetCursor(m_hCursor);
    return;
  }
  HDC hdc = ::GetDC(m_hWnd);
  if (hdc) DrawFrame(hdc);
  int dx = pt.x - m_ptLast.x;
  int dy = pt.y - m_ptLast.y;
  // The step is shortened so that the frame stops at the window's edge: with a right limit of 200
  // and a frame from 50 to 150, a dx of 80 becomes 50.
  if (m_rcFrame.left + dx < m_rcWindow.left)
    dx = m_rcWindow.left - m_rcFrame.left;
  else if (m_rcFrame.right + dx > m_rcWindow.right)
    dx = m_rcWindow.right - m_rcFrame.right;
  if (m_rcFrame.top + dy < m_rcWindow.top)
    dy = m_rcWindow.top - m_rcFrame.top;
  else if (m_rcFrame.bottom + dy > m_rcWindow.bottom)
    dy = m_rcWindow.bottom - m_rcFrame.bottom;
  ::OffsetRect(&m_rcFrame, dx, dy);
  if (hdc) {
    DrawFrame(hdc);
    ::ReleaseDC(m_hWnd, hdc);
  }
  // The true pointer position is stored even when the step was shortened, so moving back shifts
  // the frame at once.
  m_ptLast = pt;
}

void CPreviewWnd::OnButtonUp(POINT pt) {
  if (!m_bDragging) return;
  ::ReleaseCapture();
  m_ptLast = pt;
  // The drag is over before the parent hears of it, so its handler finds the final frame and no
  // drag in progress.
  m_bDragging = FALSE;
  Notify(PREVIEW_DRAGEND);
}

LRESULT CPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      // The image goes first, because the frame inverts what lies beneath it. BeginPaint clips to
      // the update region, so frame pixels outside it are not inverted a second time.
      if (m_pDib) m_pDib->Draw(hdc, m_rcWindow);
      if (!IsEmpty(m_rcFrame)) DrawFrame(hdc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE:
      if (!m_bHaveSize) {
        ::GetClientRect(m_hWnd, &m_rcWindow);
        m_bHaveSize = true;
      }
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(lParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
