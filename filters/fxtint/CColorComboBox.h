// An owner-drawn drop-down list of the 28 colours; each item's data is its colour.
#pragma once

#include "platform/mfc/afxwin.h"

class CColorComboBox : public CWnd {
 public:
  // Fills the list and selects the colour, else the item selected before (item 0 at first).
  void SelectColor(COLORREF color);
  COLORREF GetColor(int index) const;
  COLORREF SelectedColor() const;
  static void Measure(MEASUREITEMSTRUCT& item);
  void Draw(const DRAWITEMSTRUCT& item) const;
};
