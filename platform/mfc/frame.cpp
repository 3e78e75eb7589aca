// CFrameWnd: menus, accelerators, the menu update and the frame's command route.
#include "platform/mfc/frame.h"

#include "platform/mfc/menu.h"
#include "platform/mfc/winapp.h"
#include "platform/user/menu.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName && !(hMenu = ::LoadMenu(AfxGetResourceHandle(), lpszMenuName))) {
    PostNcDestroy();
    return FALSE;
  }
  bool byDefault = rect.left == CW_USEDEFAULT;
  int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
  int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  if (m_hAccelTable) return FALSE;  // loaded already
  m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
      ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // (The active view and its document come first once the application has them.)
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || !pMenu) return;  // the system menu keeps its own state
  CCmdUI state;
  state.m_pMenu = pMenu;
  int count = static_cast<int>(pMenu->GetMenuItemCount());
  state.m_nIndexMax = static_cast<UINT>(count < 0 ? 0 : count);
  for (int index = 0; index < static_cast<int>(state.m_nIndexMax); ++index) {
    state.m_nIndex = static_cast<UINT>(index);
    state.m_nID = pMenu->GetMenuItemID(index);
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == static_cast<UINT>(-1)) {
      // A pop-up item: its update is asked for under the id of its first item, and never greys it.
      state.m_pSubMenu = pMenu->GetSubMenu(index);
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // An update handler may have added or removed items: carry on after the item just updated.
    int now = static_cast<int>(pMenu->GetMenuItemCount());
    if (now < static_cast<int>(state.m_nIndexMax)) {
      index -= static_cast<int>(state.m_nIndexMax) - now;
      if (index < 0) index = 0;
      while (index < now && pMenu->GetMenuItemID(index) == state.m_nID) ++index;
      --index;  // the loop steps on
    }
    state.m_nIndexMax = static_cast<UINT>(now < 0 ? 0 : now);
  }
}
