// CDialog: modal (DoModal) and modeless (Create) dialogs from the templates of the current
// module's resources, with data exchange (DoDataExchange, UpdateData), OK and Cancel, and the
// module's dialog colours (CWinApp::SetDialogBkColor).
//
// WM_INITDIALOG runs the template's dialog-init data (initial list and combo box items, see
// resdlginit.h) and then OnInitDialog, whose base moves the members into the controls
// (UpdateData(FALSE)). OnOK validates and saves (UpdateData(TRUE)) and ends the dialog with IDOK
// only when every value passed; OnCancel ends it with IDCANCEL and saves nothing.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/user/dialog.h"

class AFX_CLASS CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();  // for Create
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Modeless: the dialog window, shown when the template says WS_VISIBLE. FALSE when the template
  // cannot be found or made.
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // From a template in global memory (a locked block of LoadResource's handle).
  BOOL CreateIndirect(const void* lpDialogTemplate, CWnd* pParentWnd = nullptr);

  // Modal: runs the dialog until EndDialog; its result, or -1 when the dialog could not be made.
  // The owner is the parent given, else the active window or the main window.
  virtual int DoModal();

  void EndDialog(int nResult);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT lpRect) const;

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont);

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();

  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bModal = FALSE;

  DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the class library's dialogs (the object's message map does the work).
KVAPI BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
