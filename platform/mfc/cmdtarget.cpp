// CCmdTarget's command lookup and dispatch; CCmdUI for controls and for menu items.
#include "platform/mfc/cmdtarget.h"

#include "platform/mfc/ctrls.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"

// Registers runtime class information for CCmdTarget with CObject as its base.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The table holds nothing but its terminator, so a lookup here finds no entry, and the null base
  // pointer in the map ends the walk in OnCmdMsg.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match in table order wins, so a single-id entry must stand before a range that covers
// it. Both ends of the range count: an entry from 100 to 109 takes 100 and 109 but not 110.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID) {
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
      return lpEntry;
  }
  return nullptr;
}

namespace {

template <class F>
F As(AFX_PMSG pfn) {
  return kv::mfc::FromPmsg<F>(pfn);
}

// The signature code picks the type that the stored pointer is turned back into before the call.
// It must match the handler's real signature, because a member function called through another
// type is undefined behaviour.
BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig) {
  switch (nSig) {
    case AfxSig_cmd_v:
      (pTarget->*pfn)();
      return TRUE;
    case AfxSig_cmd_w:
      (pTarget->*As<AFX_PMSG_cmd_w>(pfn))(nID);
      return TRUE;
    case AfxSig_cmd_bw:
      // The handler's own result is passed on, so returning FALSE declines the command and lets
      // the caller offer it elsewhere.
      return (pTarget->*As<AFX_PMSG_cmd_bw>(pfn))(nID);
    case AfxSig_cmd_ui: {
      auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
      if (!pCmdUI) return FALSE;
      // Cleared before the call so that only a ContinueRouting made by this handler counts, and
      // cleared again afterwards so that the next target starts fresh.
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*As<AFX_PMSG_cmd_ui>(pfn))(pCmdUI);
      BOOL handled = !pCmdUI->m_bContinueRouting;
      pCmdUI->m_bContinueRouting = FALSE;
      return handled;
    }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT code = static_cast<UINT>(nCode);
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, WM_COMMAND, code, nID);
    // A class without a match passes the search on to its base class's map.
    if (!e) continue;
    // With pHandlerInfo the handler is only reported, not run; DoUpdate relies on this to ask
    // about a command without executing it.
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      pHandlerInfo->pmf = e->pfn;
      return TRUE;
    }
    // The most derived match settles the result. If it declines, base class maps are not tried.
    return DispatchCmdMsg(this, nID, nCode, e->pfn, pExtra, e->nSig);
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = kv::mfc::UiApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = kv::mfc::UiApp()) app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = kv::mfc::UiApp()) app->DoWaitCursor(0);
}

// -- CCmdUI -------------------------------------------------------------------------------------------

CCmdUI::CCmdUI() = default;

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    // Returns before m_bEnableChanged is set, so DoUpdate does not count this call as a change.
    if (m_pSubMenu) return;  // a pop-up item stays as it is
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    // Disabling the control with the focus moves the focus on first.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      if (CWnd* parent = m_pOther->GetParent()) parent->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
  // Tells DoUpdate that the state was decided, which keeps its fallback from overriding the
  // handler.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // Menu items know two states only, so nCheck 2 shows as checked here.
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    // The control is asked first whether it is a button, since BM_SETCHECK means nothing to other
    // window classes.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // ModifyMenu replaces the item's flags along with its text, so the grayed, disabled and
    // checked bits are read first and put back.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther) {
    // Only a change is written, so the control neither flickers nor notifies for nothing.
    CString current;
    m_pOther->GetWindowText(current);
    if (current != (lpszText ? lpszText : "")) m_pOther->SetWindowText(lpszText);
  }
}

void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (!pTarget) return FALSE;
  m_bEnableChanged = FALSE;
  BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  // Runs even when a handler took the request but left the enabled state alone, for example after
  // setting only a check mark.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(hasHandler);
  }
  return handled;
}
