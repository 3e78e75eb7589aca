// CWnd: the class library's window object over a window handle.
//
// A CWnd is permanent when it was attached to its handle (Attach, Create, SubclassWindow,
// SubclassDlgItem): FromHandle then returns that object. For other handles FromHandle makes a
// temporary wrapper, freed at the message loop's idle time; its class follows the window's class
// ("BUTTON" gives a CButton, "EDIT" a CEdit, ...), so that the usual casts of GetDlgItem's result
// hold.
//
// Windows made by Create and subclassed windows run their messages through the class library's
// window procedure: the message map of the object's class (and its bases), then DefWindowProc,
// which calls the procedure the window had before (the class's own). Default() hands the message
// being handled to DefWindowProc. The module that was current when the object took its window is
// current while the window's messages run, so that AfxGetApp, AfxMessageBox and the resource
// functions act for that module. An exception (CException*) that escapes a handler is caught at
// the window procedure, reported and deleted (CWinApp::ProcessWndProcException).
//
// WM_NCDESTROY ends the link: the object lets go of the handle and PostNcDestroy runs (a class
// whose objects live on the heap deletes itself there). Deleting a permanent object destroys its
// window.
#pragma once

#include "platform/kernel/module.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/msgmap.h"
#include "platform/mfc/str.h"
#include "platform/mfc/types.h"
#include "platform/user/user.h"

class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
class CListBox;
class CDataExchange;
struct CCreateContext;

class AFX_CLASS CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  // Both need an object: for a CWnd pointer that may be null, test the pointer first.
  operator HWND() const { return m_hWnd; }  // NOLINT
  HWND GetSafeHwnd() const { return m_hWnd; }
  BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  // The values SetWindowPos takes for the z-order.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // -- handle maps ---------------------------------------------------------------------------------
  static CWnd* FromHandle(HWND hWnd);           // null for a null handle
  static CWnd* FromHandlePermanent(HWND hWnd);  // null unless an object was attached
  static void DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  // Lets go of the window, which lives on (with the procedure it had before, when subclassed).
  HWND Detach();
  // Attaches and runs the window's messages through this object; Default() reaches the window's
  // procedure as it was. FALSE for a bad handle or one that has an object already.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // -- creation ------------------------------------------------------------------------------------
  // lpszClassName NULL: the class library's default child window class. (Not virtual: the
  // classes that make their windows otherwise have Create members of their own kinds.)
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
              CCreateContext* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

  DWORD GetStyle() const;
  DWORD GetExStyle() const;

  // -- messages ------------------------------------------------------------------------------------
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends to every child (bDeep: every descendant); bOnlyPerm: only windows with a permanent
  // object, straight to the object.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);

  // -- text and font -------------------------------------------------------------------------------
  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // -- menus ---------------------------------------------------------------------------------------
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();

  // -- size and position ---------------------------------------------------------------------------
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void BringWindowToTop();
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  // Centres a pop-up window over its owner (or pAlternateOwner), a child over its parent, a window
  // without either over the screen; it stays on the screen.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);

  // -- painting ------------------------------------------------------------------------------------
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);
  void UpdateWindow();
  void SetRedraw(BOOL bRedraw = TRUE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  int GetUpdateRgn(CRgn* pRgn, BOOL bErase = FALSE);
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void ValidateRgn(CRgn* pRgn);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  // -- state ---------------------------------------------------------------------------------------
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  static CWnd* GetActiveWindow();
  CWnd* SetActiveWindow();
  static CWnd* GetCapture();
  CWnd* SetCapture();
  static CWnd* GetFocus();
  CWnd* SetFocus();
  static CWnd* GetDesktopWindow();

  // -- dialog items --------------------------------------------------------------------------------
  CWnd* GetDlgItem(int nID) const;
  int GetDlgCtrlID() const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  UINT IsDlgButtonChecked(int nIDButton) const;
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;

  // Moves data between the controls and the members (DoDataExchange); FALSE when a value did not
  // validate (the user has been told, and the control has the focus).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Sends the dialog-init data of the current module's RT_DLGINIT resource of that name (the
  // initial items of list and combo boxes, see resdlginit.h) to the controls; TRUE when there was
  // none or it all went in.
  BOOL ExecuteDlgInit(LPCSTR lpszResourceName);
  // Sets the state of every child control with an id through the update handlers of the route
  // that starts at pTarget: the control bars' and dialog bars' idle update. With
  // bDisableIfNoHndler, push buttons whose command has no handler are disabled.
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  // -- scroll bars ---------------------------------------------------------------------------------
  int GetScrollPos(int nBar) const;
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

  // -- relations -----------------------------------------------------------------------------------
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;  // the owner set with SetOwner, else the parent
  void SetOwner(CWnd* pOwnerWnd);
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetTopWindow() const;
  CWnd* GetTopLevelParent() const;
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* ChildWindowFromPoint(POINT point) const;
  static CWnd* WindowFromPoint(POINT point);
  static CWnd* FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName);
  // The window that should own a message box or a modal dialog for pParent (null: the main window).
  static CWnd* GetSafeOwner(CWnd* pParent = nullptr);

  // -- timers and alerts -----------------------------------------------------------------------------
  UINT SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
  BOOL KillTimer(int nIDEvent);
  // Caption NULL: the application's name.
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = 0);

  // -- message handling ----------------------------------------------------------------------------
  // The message being handled, to the procedure the window had before this object (or the
  // platform's DefWindowProc).
  LRESULT Default();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Looks the message up in the message map and calls its handler; FALSE when there is none.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // WM_COMMAND: a menu or accelerator command (whose update handler may have disabled it: then it
  // is dropped), or a control notification, routed through OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // A message a parent passes on to its child control (WM_DRAWITEM, WM_CTLCOLOR, WM_HSCROLL, ...):
  // TRUE when the control handled it itself.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Called by the message loop for every message aimed at this window or its children; TRUE when
  // the message was used up (accelerators, dialog keys).
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // After WM_NCDESTROY, once the object has let go of the handle.
  virtual void PostNcDestroy();
  virtual void DoDataExchange(CDataExchange* pDX);

  // -- message handlers (each defaults to Default()) -------------------------------------------------
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnActivateApp(BOOL bActive, HTASK hTask);
  afx_msg void OnCancelMode();
  afx_msg void OnChildActivate();
  afx_msg void OnClose();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnEndSession(BOOL bEnding);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnIconEraseBkgnd(CDC* pDC);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnPaint();
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg BOOL OnQueryEndSession();
  afx_msg BOOL OnQueryNewPalette();
  afx_msg BOOL OnQueryOpen();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg int OnCompareItem(int nIDCtl, COMPAREITEMSTRUCT* lpCompareItemStruct);
  afx_msg void OnDeleteItem(int nIDCtl, DELETEITEMSTRUCT* lpDeleteItemStruct);
  afx_msg int OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex);
  afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnNcDestroy();
  afx_msg UINT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcMButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcMButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcMButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  afx_msg void OnNcPaint();
  afx_msg void OnNcRButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
  afx_msg void OnPaletteIsChanging(CWnd* pRealizeWnd);
  afx_msg void OnSysColorChange();
  afx_msg void OnFontChange();
  afx_msg void OnTimeChange();
  afx_msg void OnWinIniChange(LPCSTR lpszSection);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

  // The module this object acts for (current when it took its window).
  kv::ModuleState* m_pModuleState = nullptr;

 protected:
  // The procedure the window had before it was subclassed; null: the platform's DefWindowProc.
  WNDPROC m_pfnSuper = nullptr;
  HWND m_hWndOwner = nullptr;  // SetOwner's window

  DECLARE_MESSAGE_MAP()

 private:
  explicit CWnd(HWND hWnd);  // the z-order constants
  friend struct CWndAccess;
};

// The class library's window procedure (windows of classes registered with it run through it).
KVAPI LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd's WindowProc with its module current, remembering the message for Default() and
// catching an exception that escapes (CWinApp::ProcessWndProcException reports it).
AFX_CLASS LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0);

// Registers (once per module) and names a window class of the current module with the class
// library's procedure: styles, cursor, background brush and icon.
AFX_CLASS LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                     HICON hIcon = nullptr);
