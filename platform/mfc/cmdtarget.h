// CCmdTarget: the objects that take part in command routing, with static message maps; CCmdUI,
// which the update-UI pass hands to update handlers.
//
// A message map is a table of entries per class, linked to its base class's table. Lookup walks
// from the object's own class towards CCmdTarget, so a derived class's entry wins over its
// base's. Commands (WM_COMMAND from menus, accelerators and controls) are offered with OnCmdMsg
// to each target of a route in turn (later: view, document, frame, application) until one takes
// them; update-UI requests (CN_UPDATE_COMMAND_UI) travel the same route.
#pragma once

#include <cstring>

#include "platform/kernel/windef.h"
#include "platform/mfc/object.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

typedef void (CCmdTarget::*AFX_PMSG)();

namespace kv::mfc {
// A handler of any signature kept as AFX_PMSG and taken back with its own type: the bits are
// copied both ways, so the pointer that comes back is the one that went in.
template <class F>
AFX_PMSG ToPmsg(F f) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG));
  AFX_PMSG p;
  std::memcpy(static_cast<void*>(&p), static_cast<const void*>(&f), sizeof p);
  return p;
}
template <class F>
F FromPmsg(AFX_PMSG p) {
  static_assert(sizeof(F) == sizeof(AFX_PMSG));
  F f;
  std::memcpy(static_cast<void*>(&f), static_cast<const void*>(&p), sizeof f);
  return f;
}
}  // namespace kv::mfc

// One entry of a message map (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP in msgmap.h writes them).
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message; WM_COMMAND for commands; 0xC000 for registered messages
  UINT nCode;     // the notification code or CN_COMMAND / CN_UPDATE_COMMAND_UI
  UINT nID;       // the first command or control id
  UINT nLastID;   // the last id of a range (nID for a single id)
  UINT_PTR nSig;  // how the handler is called (AfxSig_*); for registered messages, the UINT* of the message
  AFX_PMSG pfn;   // the handler, cast to the common type; called back through its own type
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // the base class's map; null for CCmdTarget's
  const AFX_MSGMAP_ENTRY* lpEntries;     // ends with an entry whose nSig is AfxSig_end
};

// What OnCmdMsg found, when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// OnCmdMsg codes besides the control notifications.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// The entry of a message map that handles (nMsg, nCode, nID), or null.
AFX_CLASS const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

class AFX_CLASS CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

  // Offers a command (nCode CN_COMMAND, or a control notification code) or an update-UI request
  // (CN_UPDATE_COMMAND_UI, pExtra = the CCmdUI) to this target's message map. With pHandlerInfo
  // it only reports whether a handler exists (and which). TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The wait cursor, counted: shown while the count is above zero.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state handed to update handlers: a menu item (m_pMenu, m_nIndex) or a control (m_pOther).
// Control bars derive their own kinds and override the virtual operations.
class AFX_CLASS CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  // Called by an update handler that wants the next target of the route to decide as well.
  void ContinueRouting();

  // Runs the update handler of the route that starts at pTarget. With bDisableIfNoHndler, an item
  // that no handler enabled or disabled is enabled exactly when some target handles its command.
  // TRUE when an update handler took the request.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;  // the menu item's position
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;  // for a pop-up item: the pop-up
  CWnd* m_pOther = nullptr;     // a control (or another window) instead of a menu item
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;            // the number of items in the menu being updated
  CMenu* m_pParentMenu = nullptr;  // the menu that holds m_pSubMenu's item
};
