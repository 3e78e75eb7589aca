// CMenu over the window manager's menus.
#include "platform/mfc/menu.h"

#include <memory>
#include <vector>

#include "platform/mfc/handlemap.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/user/menu.h"

namespace {

// Ties menu handles to CMenu objects through one shared map. Creating or loading a menu passes its
// handle to Attach, which makes the CMenu its owner until Detach or DestroyMenu; FromHandle and
// GetSubMenu give that owner or a temporary wrapper. The remaining members forward to the window
// manager with the held handle.
kv::mfc::HandleMap<HMENU, CMenu>& Map() {
  static auto* map = new kv::mfc::HandleMap<HMENU, CMenu>;  // lives until exit
  return *map;
}

void SetHandle(CMenu* m, HMENU h) { m->m_hMenu = h; }

}  // namespace

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  if (CMenu* p = Map().LookupPermanent(hMenu)) return p;
  return Map().Temporary(
      hMenu, RUNTIME_CLASS(CMenu), [] { return std::make_unique<CMenu>(); }, SetHandle);
}

// Handles are cleared before the wrappers die, so ~CMenu finds null and does not destroy menus
// that still belong to a window or a parent menu.
void CMenu::DeleteTempMap() { Map().DeleteTemp(SetHandle); }

BOOL CMenu::Attach(HMENU hMenu) {
  // Null covers a failed create or load; the other tests keep one menu per object and one owner
  // per menu.
  if (!hMenu || m_hMenu || Map().LookupPermanent(hMenu)) return FALSE;
  m_hMenu = hMenu;
  Map().SetPermanent(hMenu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) Map().RemovePermanent(h, this);
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) { return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName)); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirect(lpMenuTemplate)); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach runs first so that the map keeps no owner for a destroyed handle.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
// A failure count of -1 becomes the largest UINT; CFrameWnd::OnInitMenuPopup casts it back to int
// to recognise it.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  std::vector<char> buf(256);
  for (;;) {
    int n = ::GetMenuString(m_hMenu, nIDItem, buf.data(), static_cast<int>(buf.size()), nFlags);
    // A result that fills the buffer may have been cut short, so it is read again with more room.
    // At 256 bytes, 254 characters are accepted but 255 cause a retry, even if the text was
    // complete. Sizes run 256, 1024, 4096, 16384, 65536; the last is accepted as it is, so the
    // loop ends.
    if (n < static_cast<int>(buf.size()) - 1 || buf.size() >= 65536) {
      rString = CString(buf.data(), n);
      return n;
    }
    buf.resize(buf.size() * 4);
  }
}
// An item without a submenu gives null, which callers must test for. The wrapper is usually
// temporary and does not own the submenu.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
