// The control wrappers: thin calls of the controls' messages.
#include "platform/mfc/ctrls.h"

#include <vector>

#include "platform/mfc/exceptions.h"
#include "platform/user/controls.h"

// Each control class is registered directly under CWnd, so runtime class checks see the wrappers
// as siblings.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Goes through UINT so that a negative int is not sign-extended in a 64-bit WPARAM: -1 becomes
// 0xFFFFFFFF. Index arguments where -1 has a special meaning travel in this form.
WPARAM W(int v) { return static_cast<WPARAM>(static_cast<UINT>(v)); }
// Passes the pointer itself, so the text must stay valid until the message has been processed.
LPARAM L(LPCSTR s) { return reinterpret_cast<LPARAM>(s); }

// A control's item text of any length into a CString.
template <class Len, class Get>
void TextOf(CString& rString, Len len, Get get) {
  // The length is asked for first and sizes the buffer. A negative answer, such as LB_ERR for a
  // bad index, gives an empty string without the text being requested.
  int n = len();
  if (n < 0) {
    rString.Empty();
    return;
  }
  // One byte more than the length leaves room for the terminator: a text of 5 characters gets 6
  // bytes, and an empty one still gets 1.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  int got = get(buf.data());
  // The count returned by the second call decides how much is taken, and an error there also
  // yields an empty string.
  rString = CString(buf.data(), got < 0 ? 0 : got);
}

// The parent's owner-draw messages for a list or combo box, handed to the control's item calls.
template <class Control>
BOOL OwnerDrawnItems(Control& control, UINT message, LPARAM lParam, LRESULT* pResult) {
  // lParam is read as a different structure for each message, so the message number must be
  // checked before the cast. Messages not listed return FALSE and leave *pResult untouched.
  switch (message) {
    case WM_DRAWITEM:
      control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    case WM_COMPAREITEM:
      // The comparison result is itself the message's answer, so this case returns early and
      // avoids the TRUE written for the others below.
      if (pResult) *pResult = control.CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      control.DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
      break;
    default:
      return FALSE;
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

}  // namespace

// -- CStatic -------------------------------------------------------------------------------------------------

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // "STATIC" names the window class; the rest is left to CWnd::Create, as in the other wrappers'
  // Create members.
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
HICON CStatic::SetIcon(HICON hIcon) {
  // The control answers with the icon it showed before, which lets the caller restore or release
  // it.
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }

// -- CButton -------------------------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
// The result is a bit set that combines check state, highlight and focus, so test it with masks.
// GetCheck gives the check state alone.
UINT CButton::GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
// Changes only the pressed look; it does not click the button or alter its check state.
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
int CButton::GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, W(nCheck)); }
// The button kind sits in the low byte of the window style. A style of 0x5001000B gives 0x0B,
// which is BS_OWNERDRAW.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
// bRedraw goes in lParam, where BM_SETSTYLE expects the flag for an immediate repaint.
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }

void CButton::DrawItem(LPDRAWITEMSTRUCT) {
  // An owner-drawn button of a class that does not draw: nothing to show.
}

// Takes only WM_DRAWITEM, the one owner-draw message a button needs here, and turns it into the
// virtual DrawItem so that a derived class paints by overriding that. FALSE tells the caller that
// the message was not consumed.
BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // pResult may be null when the caller does not want the message's answer.
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// -- CEdit ---------------------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // No initial text is passed, so the edit control starts empty; set its text after creation.
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
int CEdit::GetLineCount() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
// Passing FALSE marks the current text as unmodified, as after a save, so that GetModify reports
// only later edits.
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, bModified); }
// Fills in the formatting rectangle in which text is laid out, which can be smaller than the
// client area.
void CEdit::GetRect(LPRECT lpRect) const { ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
DWORD CEdit::GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
// Splits the packed selection: 0x00050002 gives start 2 and end 5. Each position has 16 bits, so
// values above 65535 do not fit this form.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD sel = GetSel();
  nStartChar = LOWORD(sel);
  nEndChar = HIWORD(sel);
}
// EM_GETLINE reads the buffer's capacity from its first WORD, so the caller must store it there
// before calling this overload. The copied line is not null-terminated; the returned count gives
// its length.
int CEdit::GetLine(int nIndex, LPSTR lpszBuffer) const {
  return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINE, W(nIndex), L(lpszBuffer)));
}
int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  // Writing the size into a shorter buffer would run past its end, so such a call reports zero
  // characters copied.
  if (nMaxLength < 2) return 0;  // the size word needs two bytes
  *reinterpret_cast<WORD*>(lpszBuffer) = static_cast<WORD>(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
  // The capacity now lies in the first WORD, capped at 65535, so a buffer of 100000 bytes is
  // announced as 0xFFFF. The other overload then sends the message, and the line overwrites the
  // size.
  return GetLine(nIndex, lpszBuffer);
}
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
// With -1 the control answers for the line that holds the caret, or the start of the selection
// when there is one.
int CEdit::LineFromChar(int nIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, EM_LINEFROMCHAR, W(nIndex), 0));
}
// Gives the character index at which a line begins, the counterpart of LineFromChar. A line number
// past the end yields -1.
int CEdit::LineIndex(int nLine) const { return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, W(nLine), 0)); }
// Despite the parameter's name, EM_LINELENGTH identifies the line by the index of a character in
// it. For a given line number, pass what LineIndex returns for it.
int CEdit::LineLength(int nLine) const { return static_cast<int>(::SendMessage(m_hWnd, EM_LINELENGTH, W(nLine), 0)); }
// Both distances share one LPARAM, lines in the low word and characters in the high word, so each
// is cut to 16 bits. Scrolling up by one line sends 0xFFFF in the low word.
void CEdit::LineScroll(int nLines, int nChars) { SendMessage(EM_LINESCROLL, 0, MAKELPARAM(nLines, nChars)); }
// With no selection the text is inserted at the caret. wParam is sent as 0.
void CEdit::ReplaceSel(LPCSTR lpszNewText) { SendMessage(EM_REPLACESEL, 0, L(lpszNewText)); }
void CEdit::SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
// Same as SetRect, except that the control is not repainted.
void CEdit::SetRectNP(LPCRECT lpRect) { SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(lpRect)); }
// Takes the packed form that GetSel() returns, so a saved selection can be handed straight back.
// The no-scroll flag travels in wParam.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  SendMessage(EM_SETSEL, bNoScroll, static_cast<LPARAM>(dwSelection));
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  // Start goes in the low word and end in the high word. Selecting everything with 0 and -1 sends
  // 0xFFFF0000.
  SendMessage(EM_SETSEL, bNoScroll, MAKELPARAM(nStartChar, nEndChar));
}
// The limit applies to what the user types or pastes; text already in the control is not
// shortened.
void CEdit::LimitText(int nChars) { SendMessage(EM_LIMITTEXT, W(nChars)); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
int CEdit::GetFirstVisibleLine() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0)); }
// The control's undo includes the last undo itself, so a second call brings the change back.
// EmptyUndoBuffer discards what could be undone.
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
// Deletes the selection without touching the clipboard, whereas Cut copies it there first.
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }

// -- CListBox ------------------------------------------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)); }
int CListBox::GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
int CListBox::SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, W(nIndex))); }
// Keeps only the low 32 bits of the item's value. LB_ERR for a bad index comes back as 0xFFFFFFFF,
// the same as a stored value of that size.
DWORD CListBox::GetItemData(int nIndex) const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, LB_GETITEMDATA, W(nIndex), 0));
}
int CListBox::SetItemData(int nIndex, DWORD dwItemData) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, W(nIndex), static_cast<LPARAM>(dwItemData)));
}
// Reads the same per-item value as GetItemData but at full pointer width, so a stored pointer
// survives in a 64-bit build. A failed call gives the pointer form of LB_ERR, not null.
void* CListBox::GetItemDataPtr(int nIndex) const {
  return reinterpret_cast<void*>(::SendMessage(m_hWnd, LB_GETITEMDATA, W(nIndex), 0));
}
int CListBox::SetItemDataPtr(int nIndex, void* pData) {
  // Shares its slot with SetItemData, so an item carries either a number or a pointer. Only the
  // pointer value is stored; the object behind it must outlive its use.
  return static_cast<int>(SendMessage(LB_SETITEMDATA, W(nIndex), reinterpret_cast<LPARAM>(pData)));
}
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMRECT, W(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}
int CListBox::GetSel(int nIndex) const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, W(nIndex), 0)); }
// The control writes the text and a terminator with no knowledge of the buffer's size, so it needs
// at least GetTextLen(nIndex) + 1 bytes.
int CListBox::GetText(int nIndex, LPSTR lpszBuffer) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXT, W(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}
// TextOf sizes its own buffer from GetTextLen, so a long item needs no guess by the caller, and a
// bad index leaves rString empty.
void CListBox::GetText(int nIndex, CString& rString) const {
  TextOf(
      rString, [&] { return GetTextLen(nIndex); }, [&](char* buf) { return GetText(nIndex, buf); });
}
int CListBox::GetTextLen(int nIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, W(nIndex), 0));
}
int CListBox::GetItemHeight(int nIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, W(nIndex), 0));
}
int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  // The height travels in the low word only, so values above 65535 lose their upper bits.
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, W(nIndex), MAKELPARAM(cyItemHeight, 0)));
}
int CListBox::GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0)); }
// An index of -1 removes the selection; LB_SETCURSEL then answers LB_ERR although the call did its
// work.
int CListBox::SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, W(nSelect))); }
int CListBox::SetSel(int nIndex, BOOL bSelect) {
  // The flag goes in wParam and the index in lParam, the reverse of most calls here. The index is
  // sign-extended, so -1 arrives as -1 and addresses all items.
  return static_cast<int>(SendMessage(LB_SETSEL, bSelect, static_cast<LPARAM>(nIndex)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0)); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) {
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, W(nIndex), MAKELPARAM(bScroll, 0)));
}
int CListBox::GetSelCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
// Writes at most nMaxItems indexes to rgIndex and returns how many were written. GetSelCount tells
// how large the array must be.
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELITEMS, W(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
}
// In a sorted list box the item lands at its sorted place, so use the returned index rather than
// assuming the end. InsertString does not sort, and takes -1 to append.
int CListBox::AddString(LPCSTR lpszItem) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, L(lpszItem))); }
// Items after nIndex move down by one, so a loop that deletes several should run from the highest
// index to the lowest.
int CListBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
int CListBox::InsertString(int nIndex, LPCSTR lpszItem) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, W(nIndex), L(lpszItem)));
}
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::Dir(UINT attr, LPCSTR lpszWildCard) {
  return static_cast<int>(SendMessage(LB_DIR, attr, L(lpszWildCard)));
}
// Matches by prefix without regard to case, starting after nStartAfter and wrapping round to the
// top. Pass -1 to search from the first item.
int CListBox::FindString(int nStartAfter, LPCSTR lpszItem) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRING, W(nStartAfter), L(lpszItem)));
}
// Like FindString, but the whole text must match, so "PLAY" does not find "PLAYER".
int CListBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
  return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, W(nIndexStart), L(lpszFind)));
}
// Searches as FindString does and also selects the match; the selection stays as it was when
// nothing matches.
int CListBox::SelectString(int nStartAfter, LPCSTR lpszItem) {
  return static_cast<int>(SendMessage(LB_SELECTSTRING, W(nStartAfter), L(lpszItem)));
}
// The defaults draw nothing and leave the measured size as it came; a derived owner-drawn class
// overrides what it needs.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so a sorted owner-drawn list without strings gets no useful order until this
// is overridden.
int CListBox::CompareItem(COMPAREITEMSTRUCT*) { return 0; }
void CListBox::DeleteItem(DELETEITEMSTRUCT*) {}

// OwnerDrawnItems calls the virtual members on *this, so overrides in a derived class are reached.
BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawnItems(*this, message, lParam, pResult);
}

// -- CComboBox ------------------------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, W(nSelect))); }
// Packs start in the low word and end in the high word, as CEdit::GetSel does.
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0)); }
BOOL CComboBox::LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, W(nMaxChars))); }
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar) {
  // Start and end are packed into lParam. A start of -1 removes the selection, and an end of -1
  // extends it to the end of the text.
  return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
}
// Cut to 32 bits like the list box version, so values stored with SetItemDataPtr must be read with
// GetItemDataPtr.
DWORD CComboBox::GetItemData(int nIndex) const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETITEMDATA, W(nIndex), 0));
}
int CComboBox::SetItemData(int nIndex, DWORD dwItemData) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, W(nIndex), static_cast<LPARAM>(dwItemData)));
}
void* CComboBox::GetItemDataPtr(int nIndex) const {
  return reinterpret_cast<void*>(::SendMessage(m_hWnd, CB_GETITEMDATA, W(nIndex), 0));
}
int CComboBox::SetItemDataPtr(int nIndex, void* pData) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, W(nIndex), reinterpret_cast<LPARAM>(pData)));
}
// The buffer must hold GetLBTextLen(nIndex) + 1 bytes; the CString overload takes care of that
// itself.
int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, W(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}
void CComboBox::GetLBText(int nIndex, CString& rString) const {
  TextOf(
      rString, [&] { return GetLBTextLen(nIndex); }, [&](char* buf) { return GetLBText(nIndex, buf); });
}
int CComboBox::GetLBTextLen(int nIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, W(nIndex), 0));
}
// An index of -1 addresses the selection field rather than a list item, so its height can differ
// from the list's.
int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, W(nIndex), MAKELPARAM(cyItemHeight, 0)));
}
int CComboBox::GetItemHeight(int nIndex) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, W(nIndex), 0));
}
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
// The rectangle is in screen coordinates and describes the combo box with its list dropped, even
// while the list is closed.
void CComboBox::GetDroppedControlRect(LPRECT lprect) const {
  ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
}
int CComboBox::AddString(LPCSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, L(lpszString))); }
int CComboBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
int CComboBox::InsertString(int nIndex, LPCSTR lpszString) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, W(nIndex), L(lpszString)));
}
// Empties the list and also clears the edit field, if the combo box has one.
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::Dir(UINT attr, LPCSTR lpszWildCard) {
  return static_cast<int>(SendMessage(CB_DIR, attr, L(lpszWildCard)));
}
int CComboBox::FindString(int nStartAfter, LPCSTR lpszString) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRING, W(nStartAfter), L(lpszString)));
}
int CComboBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
  return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, W(nIndexStart), L(lpszFind)));
}
int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, W(nStartAfter), L(lpszString)));
}
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// As in CListBox, every pair of items compares equal until a derived class overrides this.
int CComboBox::CompareItem(COMPAREITEMSTRUCT*) { return 0; }
void CComboBox::DeleteItem(DELETEITEMSTRUCT*) {}

// Shares the list box's dispatch, so changes to OwnerDrawnItems affect both controls.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawnItems(*this, message, lParam, pResult);
}

// -- CScrollBar --------------------------------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
// SB_CTL says that m_hWnd is itself the scroll bar. The leading :: is needed, since the member's
// own name hides the Win32 function.
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
// Returns the previous position, not the new one; a position outside the range is moved to its
// nearest end.
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
  ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}
void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }

// -- CWnd's calls on scroll bars -----------------------------------------------------------------------------------

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
// Here nBar picks one of the window's own bars, SB_HORZ or SB_VERT, while CScrollBar's members of
// the same names always use SB_CTL.
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
// nBar may also be SB_BOTH, which shows or hides the two bars together.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
