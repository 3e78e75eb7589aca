// CBitmapButton.
#include "platform/mfc/bitmapbutton.h"

#include "platform/mfc/dc.h"

// Draws a push button from up to four bitmaps: up, down, focused and disabled. LoadBitmaps fills
// them by name or id, while AutoLoad attaches to a dialog control, derives the names from its
// caption and fits the control to the up picture. DrawItem then picks one by the item state, using
// the up picture where another is absent, so that one must load before anything is drawn.
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel, LPCSTR lpszBitmapResourceFocus,
                                LPCSTR lpszBitmapResourceDisabled) {
  // Emptied first, so a picture not named in this call cannot linger from an earlier one.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(lpszBitmapResource)) return FALSE;
  BOOL all = TRUE;
  if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel)) all = FALSE;
  if (lpszBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus)) all = FALSE;
  if (lpszBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled)) all = FALSE;
  return all;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  // An optional id of 0 becomes null, which skips that picture without making the result FALSE.
  return LoadBitmaps(MAKEINTRESOURCE(nIDBitmapResource),
                     nIDBitmapResourceSel ? MAKEINTRESOURCE(nIDBitmapResourceSel) : nullptr,
                     nIDBitmapResourceFocus ? MAKEINTRESOURCE(nIDBitmapResourceFocus) : nullptr,
                     nIDBitmapResourceDisabled ? MAKEINTRESOURCE(nIDBitmapResourceDisabled) : nullptr);
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  // The caption is the base name: "OK" loads OKU, OKD, OKF and OKX.
  GetWindowText(name);
  if (name.IsEmpty()) return FALSE;
  // The down, focus and disabled pictures may be missing; the button then shows the up one.
  LoadBitmaps(name + "U", name + "D", name + "F", name + "X");
  if (!m_bitmap.m_hObject) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  if (!m_bitmap.m_hObject || !m_bitmap.GetObject(sizeof bm, &bm)) return;
  SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS) return;
  CBitmap* pBitmap = &m_bitmap;
  UINT state = lpDIS->itemState;
  // Order matters: a pressed button that also has the focus shows the down picture, or the focus
  // one if no down picture is loaded.
  if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
    pBitmap = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
    pBitmap = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
    pBitmap = &m_bitmapDisabled;
  if (!pBitmap->m_hObject) return;

  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CDC memDC;
  if (!pDC || !memDC.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  if (!pOld) return;
  CRect rect(lpDIS->rcItem);
  pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, 0, 0, SRCCOPY);
  // Takes the picture out of memDC before that is destroyed.
  memDC.SelectObject(pOld);
}
