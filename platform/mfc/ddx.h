// Dialog data exchange and validation: CDataExchange and the DDX_ and DDV_ functions a
// DoDataExchange calls.
//
//   void CMyDlg::DoDataExchange(CDataExchange* pDX) {
//     CDialog::DoDataExchange(pDX);
//     DDX_Text(pDX, IDC_SECONDS, m_seconds);
//     DDV_MinMaxDouble(pDX, m_seconds, 0.0, 60.0);
//   }
//
// With m_bSaveAndValidate FALSE the members go into the controls; with TRUE the controls' values
// are read and checked. A value that cannot be read, or that a DDV_ function refuses, shows the
// class library's message box (for instance "Please enter an integer."), puts the focus back on
// the control (selecting an edit's text) and ends the exchange with Fail(): UpdateData then
// answers FALSE and the members read so far keep their new values.
#pragma once

#include "platform/mfc/str.h"
#include "platform/mfc/wnd.h"

class AFX_CLASS CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The control with that id (it becomes the one a failure focuses); a missing control is a
  // CNotSupportedException.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Focuses the last control and throws CUserException (caught by UpdateData).
  [[noreturn]] void Fail();
};

// Text of an edit (or any window) and a member. Numbers are decimal; reals take any form
// strtod reads.
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, int& value);   // also LONG
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);  // also DWORD
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
AFX_CLASS void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

// A check box's state (0, 1 or 2).
AFX_CLASS void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button of the group that starts at nIDC (the button with
// WS_GROUP) and runs to the next WS_GROUP control; -1 when none is checked.
AFX_CLASS void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Subclasses the control with rControl (once): the member then stands for the control.
AFX_CLASS void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// List and combo boxes: the selection's index, or its text.
AFX_CLASS void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
AFX_CLASS void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
AFX_CLASS void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
AFX_CLASS void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// A scroll bar control's position.
AFX_CLASS void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);

// Ranges, checked when saving; the message names the range.
AFX_CLASS void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
AFX_CLASS void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
AFX_CLASS void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal);
AFX_CLASS void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
AFX_CLASS void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
AFX_CLASS void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
AFX_CLASS void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
// At most nChars characters: loading limits the edit to them, saving refuses longer text.
AFX_CLASS void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
