// CWnd's dialog item calls, data exchange (UpdateData), dialog-init data and the update of
// child controls through update handlers (UpdateDialogControls).
#include <cstring>
#include <vector>

#include "platform/kernel/resource.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/resdlginit.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/user/dialog.h"

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  return 0;
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return ::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount);
}
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) {
    rString.Empty();
    return 0;
  }
  FromHandle(item)->GetWindowText(rString);
  return rString.GetLength();
}
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // The controls' notifications of the values going in (or being read) are not handled meanwhile.
  kv::mfc::ThreadState& ts = kv::mfc::Thread();
  HWND previous = ts.hLockoutNotifyWindow;
  ts.hLockoutNotifyWindow = m_hWnd;
  BOOL ok = FALSE;
  try {
    DoDataExchange(&dx);
    ok = TRUE;
  } catch (CUserException* e) {
    e->Delete();  // a value did not validate; the user has been told
  } catch (CException* e) {
    kv::mfc::CatchScope owned(e);
    kv::mfc::ReportException(e);
  }
  ts.hLockoutNotifyWindow = previous;
  return ok;
}

BOOL CWnd::ExecuteDlgInit(LPCSTR lpszResourceName) {
  if (!lpszResourceName) return TRUE;
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(hInst, lpszResourceName, RT_DLGINIT);
  if (!res) return TRUE;
  DWORD size = ::SizeofResource(hInst, res);
  HGLOBAL mem = ::LoadResource(hInst, res);
  const auto* p = mem ? static_cast<const uint8_t*>(::LockResource(mem)) : nullptr;
  BOOL ok = p != nullptr;
  // Every entry is checked against the resource's size before it is used.
  for (size_t at = 0; ok;) {
    if (at + 2 > size) {
      ok = FALSE;
      break;
    }
    uint16_t id = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
    if (id == 0) break;
    if (at + 8 > size) {
      ok = FALSE;
      break;
    }
    uint16_t msg = static_cast<uint16_t>(p[at + 2] | (p[at + 3] << 8));
    uint32_t len = static_cast<uint32_t>(p[at + 4]) | (static_cast<uint32_t>(p[at + 5]) << 8) |
                   (static_cast<uint32_t>(p[at + 6]) << 16) | (static_cast<uint32_t>(p[at + 7]) << 24);
    at += 8;
    if (len == 0 || len > size - at || p[at + len - 1] != 0) {
      ok = FALSE;
      break;
    }
    std::string text(reinterpret_cast<const char*>(p + at), len - 1);
    at += len;
    if (msg != CB_ADDSTRING && msg != LB_ADDSTRING) continue;  // only item texts are data
    LRESULT r = ::SendDlgItemMessage(m_hWnd, id, msg, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (r == CB_ERR || r == CB_ERRSPACE) ok = FALSE;
  }
  if (mem) ::FreeResource(mem);
  return ok;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  std::vector<HWND> children;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) children.push_back(h);
  CCmdUI state;
  for (HWND h : children) {
    if (!::IsWindow(h)) continue;
    UINT id = static_cast<UINT>(::GetDlgCtrlID(h)) & 0xFFFF;
    if (id == 0 || id == 0xFFFF) continue;  // controls without an id of their own
    state.m_pOther = FromHandle(h);
    state.m_nID = id;
    // A handler of this window itself comes first.
    if (CCmdTarget::OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr)) continue;
    // Only push-like buttons go grey for want of a handler; check boxes, radio buttons, group
    // boxes and other controls keep their state.
    BOOL disable = bDisableIfNoHndler;
    if (disable) {
      if (!(::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        disable = FALSE;
      } else {
        UINT type = static_cast<UINT>(::GetWindowLong(h, GWL_STYLE) & 0x0F);
        if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX || type == BS_AUTORADIOBUTTON)
          disable = FALSE;
      }
    }
    state.DoUpdate(pTarget, disable);
  }
}
