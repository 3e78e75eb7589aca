// CFrameWnd: the base of the application's frame windows. What the window part of the class
// library needs of it now: a top-level window with a menu and accelerators, the update of a menu's
// items through the update handlers as the menu opens (items whose command nobody handles are
// disabled while m_bAutoMenuEnable is set), and the command route of a frame: the frame itself,
// then the application. The application's documents and views add themselves to the front of
// that route (the active view, then its document), and its control bars are updated from the
// idle pass (WM_IDLEUPDATECMDUI) with the frame as the target.
//
// Frames live on the heap: PostNcDestroy deletes the object when its window is gone.
#pragma once

#include "platform/mfc/wnd.h"

class AFX_CLASS CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;

  static const CRect rectDefault;  // the window manager's default place and size

  // lpszClassName NULL: the class library's frame class. lpszMenuName: a menu of the current
  // module's resources.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // The accelerator table of the current module's resources used for this frame's keys.
  BOOL LoadAccelTable(LPCSTR lpszResourceName);

  BOOL m_bAutoMenuEnable = TRUE;
  HACCEL m_hAccelTable = nullptr;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

  DECLARE_MESSAGE_MAP()
};
