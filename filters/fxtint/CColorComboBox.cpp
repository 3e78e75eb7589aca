/*
 * Fills a drop-down list with the 28 fixed colour choices and paints them as bars. The colour
 * itself is each item's data, so selecting, reading and drawing all work without text.
 */
#include "filters/fxtint/CColorComboBox.h"

#include "filters/fxtint/ChangeColor.h"

void CColorComboBox::SelectColor(COLORREF color) {
  // The selection is read first because CB_RESETCONTENT clears it; a colour missing from the
  // choices then falls back to this entry, or to the first.
  int previous = static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
  if (previous < 0) previous = 0;
  ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0);
  int found = -1;
  for (int i = 0; i < 28; ++i) {
    ::SendMessage(m_hWnd, CB_ADDSTRING, 0, static_cast<LPARAM>(kChangeColorChoices[i]));
    if (found < 0 && kChangeColorChoices[i] == color) found = i;
  }
  ::SendMessage(m_hWnd, CB_SETCURSEL, found >= 0 ? found : previous, 0);
}

COLORREF CColorComboBox::GetColor(int index) const {
  return static_cast<COLORREF>(::SendMessage(m_hWnd, CB_GETITEMDATA, index, 0));
}

COLORREF CColorComboBox::SelectedColor() const {
  const int i = static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
  // With nothing selected the first choice counts.
  return GetColor(i < 0 ? 0 : i);
}

void CColorComboBox::Measure(MEASUREITEMSTRUCT& item) { item.itemHeight = 20; }

void CColorComboBox::Draw(const DRAWITEMSTRUCT& item) const {
  // An item number of -1 means there is no item to draw, as in an empty list.
  if (static_cast<int>(item.itemID) < 0) return;
  const COLORREF c = static_cast<COLORREF>(item.itemData);
  RECT r = item.rcItem;
  HBRUSH fill = ::CreateSolidBrush(c);
  ::FillRect(item.hDC, &r, fill);
  ::DeleteObject(fill);
  // The selected item is framed in the inverted colour; otherwise the frame takes the item's own.
  const COLORREF frame =
      (item.itemState & ODS_SELECTED) ? RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)) : c;
  // A selected red item (255, 0, 0) gets a cyan edge (0, 255, 255).
  HBRUSH edge = ::CreateSolidBrush(frame);
  ::FrameRect(item.hDC, &r, edge);
  ::DeleteObject(edge);
}
