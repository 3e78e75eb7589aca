// The control wrappers: CStatic, CButton, CEdit, CListBox, CComboBox and CScrollBar. Each is a
// CWnd over a control window of the platform's class, with the class library's members as thin
// calls of the control's messages. Owner-drawn buttons, list boxes and combo boxes get the
// parent's WM_DRAWITEM (and measure, compare, delete) back as virtual calls (OnChildNotify).
#pragma once

#include "platform/mfc/wnd.h"

// Wraps a static control, which shows text or an icon and takes no input.
class AFX_CLASS CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  CStatic() = default;
  // The default id suits labels that nobody looks up; give a distinct id when the control must be
  // found through its parent.
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
};

// Wraps push buttons, check boxes, radio buttons and group boxes alike; the style given to Create
// decides which one it is.
class AFX_CLASS CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  CButton() = default;
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetState() const;
  void SetState(BOOL bHighlight);
  // 0 is unchecked, 1 checked and 2 indeterminate, the last for three-state styles only.
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

  // Owner-drawn buttons (BS_OWNERDRAW) draw themselves here.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  // Reached through the parent, which receives WM_DRAWITEM for the button. An override should pass
  // messages it does not handle to this version, or DrawItem is no longer called.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Wraps single-line and multiline edit controls. Characters and lines are counted from zero, and
// the selection's end is the position just after its last character.
class AFX_CLASS CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  CEdit() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL CanUndo() const;
  int GetLineCount() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  void GetRect(LPRECT lpRect) const;
  DWORD GetSel() const;  // MAKELONG(start, end)
  void GetSel(int& nStartChar, int& nEndChar) const;
  int GetLine(int nIndex, LPSTR lpszBuffer) const;
  // nMaxLength is the buffer's size in bytes; below 2 nothing is written and the result is 0.
  int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const;
  void EmptyUndoBuffer();
  int LineFromChar(int nIndex = -1) const;
  int LineIndex(int nLine = -1) const;
  // The default of -1 does not give the whole line: it counts the characters of the selected lines
  // that lie outside the selection.
  int LineLength(int nLine = -1) const;
  void LineScroll(int nLines, int nChars = 0);
  void ReplaceSel(LPCSTR lpszNewText);
  void SetRect(LPCRECT lpRect);
  void SetRectNP(LPCRECT lpRect);
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // A limit of 0 asks for the control's largest allowed length, not for an empty field.
  void LimitText(int nChars = 0);
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  int GetFirstVisibleLine() const;
  BOOL Undo();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
};

// Wraps a list box. Items are addressed by zero-based index, and calls that return int report
// failure as a negative value, LB_ERR (-1) or LB_ERRSPACE (-2), so check the result before using
// it as an index.
class AFX_CLASS CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  CListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const;
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  DWORD GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  // The rectangle is in the list box's client coordinates.
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  int GetSel(int nIndex) const;
  int GetText(int nIndex, LPSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  // Single-selection list boxes
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  // Multiple-selection list boxes
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetCaretIndex() const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
  int GetSelCount() const;
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;

  int AddString(LPCSTR lpszItem);
  int DeleteString(UINT nIndex);
  int InsertString(int nIndex, LPCSTR lpszItem);
  void ResetContent();
  // Adds the names of files that match the wildcard; attr selects which file attributes are
  // included.
  int Dir(UINT attr, LPCSTR lpszWildCard);
  int FindString(int nStartAfter, LPCSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCSTR lpszItem);

  // Owner-drawn list boxes
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  // Returns -1, 0 or 1 as the first item sorts before, with or after the second; the value goes
  // back to the control unchanged.
  virtual int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct);
  // The place to free whatever the item's data points to, since the wrapper releases nothing
  // itself.
  virtual void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Wraps a combo box, an optional edit field joined to a list. List calls follow CListBox's index
// and error rules with CB_ERR and CB_ERRSPACE, while GetEditSel, SetEditSel and LimitText concern
// the edit field.
class AFX_CLASS CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  CComboBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const;
  int GetCurSel() const;
  // Also updates the text shown in the selection field; -1 clears both.
  int SetCurSel(int nSelect);
  DWORD GetEditSel() const;
  BOOL LimitText(int nMaxChars);
  BOOL SetEditSel(int nStartChar, int nEndChar);
  DWORD GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetLBText(int nIndex, LPSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT lprect) const;

  int AddString(LPCSTR lpszString);
  int DeleteString(UINT nIndex);
  int InsertString(int nIndex, LPCSTR lpszString);
  void ResetContent();
  int Dir(UINT attr, LPCSTR lpszWildCard);
  int FindString(int nStartAfter, LPCSTR lpszString) const;
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCSTR lpszString);

  // The clipboard calls act on the selection in the edit field, so they do nothing in a drop-down
  // list style, which has none.
  void Clear();
  void Copy();
  void Cut();
  void Paste();

  // Owner-drawn combo boxes
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct);
  virtual void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct);

 protected:
  // Keeps the same contract as in CListBox: TRUE when the message was consumed, with the answer in
  // *pResult.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Wraps a stand-alone scroll bar control, as opposed to the bars on a window's own border, which
// CWnd's calls handle.
class AFX_CLASS CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  CScrollBar() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(BOOL bShow = TRUE);
  // The default of 0 enables both arrows; the flags name the arrows to disable.
  BOOL EnableScrollBar(UINT nArrowFlags = 0);
};
