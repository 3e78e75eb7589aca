// CBitmapButton: an owner-drawn push button that shows one of up to four bitmaps: up (U), down
// (D, while pressed), focus (F, while it has the focus) and disabled (X). AutoLoad takes the
// bitmaps named after the button's caption ("PLAY" gives PLAYU, PLAYD, PLAYF and PLAYX) from the
// current module's resources; only the up bitmap must exist. The button takes the size of the up
// bitmap (SizeToContent).
#pragma once

#include "platform/mfc/ctrls.h"
#include "platform/mfc/gdiobj.h"

class AFX_CLASS CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
 public:
  CBitmapButton() = default;

  // FALSE when the up bitmap is missing or one of the others given is.
  BOOL LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel = nullptr,
                   LPCSTR lpszBitmapResourceFocus = nullptr, LPCSTR lpszBitmapResourceDisabled = nullptr);
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  // Subclasses the parent's button nID and loads its bitmaps by its caption; FALSE when there is
  // no such button or no up bitmap.
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  void SizeToContent();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  CBitmap m_bitmap;          // up
  CBitmap m_bitmapSel;       // down
  CBitmap m_bitmapFocus;     // focus
  CBitmap m_bitmapDisabled;  // disabled
};
