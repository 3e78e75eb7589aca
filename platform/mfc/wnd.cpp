// CWnd: handle maps, attaching and subclassing, creation and destruction, the window procedure
// boundary and message-map dispatch.
#include "platform/mfc/wnd.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/mfc/afxpriv.h"
#include "platform/mfc/ctrls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/handlemap.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"
#include "platform/user/hooks.h"

// Reaches CWnd's protected members from this file's helpers.
struct CWndAccess {
  // Returns a reference, so the creation hook can store the window's former procedure and the
  // destroy observer can clear it.
  static WNDPROC& Super(CWnd* w) { return w->m_pfnSuper; }
};

namespace {

using kv::mfc::HandleMap;
using kv::mfc::Thread;

// One map serves all threads. It is never deleted because static CWnd objects, such as the z-order
// constants, are destroyed at exit and their destructor still looks handles up here.
HandleMap<HWND, CWnd>& Map() {
  static HandleMap<HWND, CWnd>* map = new HandleMap<HWND, CWnd>;  // lives until exit
  return *map;
}

// The map calls this to write a wrapper's handle. It sets the field alone: unlike Attach, it makes
// no permanent entry and records no module.
void SetHandle(CWnd* w, HWND h) { w->m_hWnd = h; }

// Window class names ignore case, so "Button" and "BUTTON" must give the same wrapper.
bool SameClass(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The control class a temporary wrapper for hWnd gets, by its window class.
const CRuntimeClass* WrapperClassOf(HWND hWnd) {
  char name[64] = {};
  // A failed query falls back to plain CWnd, as does any class name not listed below.
  if (!GetClassName(hWnd, name, sizeof name)) return RUNTIME_CLASS(CWnd);
  if (SameClass(name, "BUTTON")) return RUNTIME_CLASS(CButton);
  if (SameClass(name, "EDIT")) return RUNTIME_CLASS(CEdit);
  if (SameClass(name, "STATIC")) return RUNTIME_CLASS(CStatic);
  if (SameClass(name, "LISTBOX")) return RUNTIME_CLASS(CListBox);
  if (SameClass(name, "COMBOBOX")) return RUNTIME_CLASS(CComboBox);
  if (SameClass(name, "SCROLLBAR")) return RUNTIME_CLASS(CScrollBar);
  return RUNTIME_CLASS(CWnd);
}

// Must list the same classes as WrapperClassOf. A class added only there would reach the last line
// and get a plain CWnd under another class's name.
std::unique_ptr<CWnd> MakeWrapper(const CRuntimeClass* cls) {
  if (cls == RUNTIME_CLASS(CButton)) return std::make_unique<CButton>();
  if (cls == RUNTIME_CLASS(CEdit)) return std::make_unique<CEdit>();
  if (cls == RUNTIME_CLASS(CStatic)) return std::make_unique<CStatic>();
  if (cls == RUNTIME_CLASS(CListBox)) return std::make_unique<CListBox>();
  if (cls == RUNTIME_CLASS(CComboBox)) return std::make_unique<CComboBox>();
  if (cls == RUNTIME_CLASS(CScrollBar)) return std::make_unique<CScrollBar>();
  return std::make_unique<CWnd>();
}

// The wrapper of class T for hWnd: the permanent object when it is one, else a temporary T.
template <class T>
T* WrapperOf(HWND hWnd) {
  if (!hWnd) return nullptr;
  CWnd* p = Map().LookupPermanent(hWnd);
  // A permanent object of another class cannot be cast to T, so it is passed over and the caller
  // gets a temporary T for the same window. A list box attached to a plain CWnd, for example,
  // still reaches a handler as a CListBox.
  if (p && p->IsKindOf(T::GetThisClass())) return static_cast<T*>(p);
  if (!IsWindow(hWnd)) return nullptr;
  return static_cast<T*>(Map().Temporary(
      hWnd, T::GetThisClass(), [] { return std::make_unique<T>(); }, SetHandle));
}

// Ends the link between an object and a window that is going away: the window gets its own
// procedure back, the object lets go and runs PostNcDestroy.
void FinishNcDestroy(CWnd* pWnd, HWND hWnd) {
  // Compares pointer values only and does not dereference pWnd, because a handler may have deleted
  // the object by now.
  if (Map().LookupPermanent(hWnd) != pWnd) return;  // done already (or deleted)
  // Detach must come first: with m_hWnd null, a PostNcDestroy that deletes the object does not
  // make ~CWnd destroy the window again. Nothing may touch pWnd after PostNcDestroy.
  pWnd->Detach();
  pWnd->PostNcDestroy();
}

// The class library's hooks into the window manager.
struct Hooks {
  // Runs during static initialisation, through the object defined with the struct, so both hooks
  // are in place before the program creates windows in its main code.
  Hooks() {
    kv::user::SetCreationHook([](HWND hWnd, const CREATESTRUCT&) {
      kv::mfc::ThreadState& ts = Thread();
      // CWnd::CreateEx leaves the object under creation here. Null means that the window is being
      // made by some other route and has no object waiting for it.
      CWnd* pWnd = ts.pWndInit;
      if (!pWnd) {
        kv::mfc::ColourMessageBox(hWnd);
        return;
      }
      // Cleared before the window is attached, so that a window created from one of its handlers
      // is not given to the same object. CreateEx also reads the change as the sign that this hook
      // ran.
      ts.pWndInit = nullptr;
      if (!pWnd->Attach(hWnd)) return;
      auto old =
          reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
      // When the window class already uses AfxWndProc, m_pfnSuper stays null. Storing AfxWndProc
      // there would make DefWindowProc call it, which would call WindowProc again without end.
      if (old != &AfxWndProc) CWndAccess::Super(pWnd) = old;
    });
    // A window that went without passing its WM_NCDESTROY through its object (attached only).
    kv::user::AddDestroyObserver([](HWND hWnd) {
      if (CWnd* pWnd = Map().LookupPermanent(hWnd)) {
        // Cleared first so that Detach does not write a procedure back into a window that is being
        // destroyed. PostNcDestroy is not run on this path.
        CWndAccess::Super(pWnd) = nullptr;
        pWnd->Detach();
      }
      // Done whether or not a permanent object was found, since the handle may have a temporary
      // wrapper instead.
      Map().Forget(hWnd, SetHandle);
    });
  }
} hooks;

}  // namespace

namespace kv::mfc {

ThreadState& Thread() {
  // One state per thread: the object waiting for its window and the message being handled must not
  // mix between threads that create windows or dispatch messages at the same time.
  static thread_local ThreadState state;
  return state;
}

}  // namespace kv::mfc

// -- construction and the handle maps ---------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;
// Stores the value without entering it in the map. The destructor therefore finds no permanent
// entry for a constant such as wndBottom and destroys nothing.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

CWnd::~CWnd() {
  // Only the permanent object owns its window; a temporary wrapper freed at idle time leaves the
  // window alone. Virtual calls made from here reach CWnd's versions, because the derived part is
  // already gone. A derived class that needs its own WindowProc or PostNcDestroy to run must
  // destroy the window in its own destructor.
  if (m_hWnd && Map().LookupPermanent(m_hWnd) == this) {
    ::DestroyWindow(m_hWnd);
    // WM_NCDESTROY or the destroy observer has normally cleared m_hWnd by now. If it is still set,
    // the map entry must go before the object does.
    if (m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = Map().LookupPermanent(hWnd)) return p;
  // A handle that no longer names a window gives null rather than a new wrapper.
  if (!IsWindow(hWnd)) return nullptr;
  const CRuntimeClass* cls = WrapperClassOf(hWnd);
  return Map().Temporary(
      hWnd, cls, [cls] { return MakeWrapper(cls); }, SetHandle);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? Map().LookupPermanent(hWnd) : nullptr; }

void CWnd::DeleteTempMap() { Map().DeleteTemp(SetHandle); }

BOOL CWnd::Attach(HWND hWndNew) {
  // An object holds one window at a time and a window has one permanent object. Breaking either
  // rule gives FALSE and changes nothing.
  if (!hWndNew || !IsWindow(hWndNew) || m_hWnd) return FALSE;
  if (Map().LookupPermanent(hWndNew)) return FALSE;
  m_hWnd = hWndNew;
  Map().SetPermanent(hWndNew, this);
  // AfxCallWndProc makes this module current for each message, so attach while the module that
  // should own the window's resources and message boxes is current.
  m_pModuleState = kv::CurrentModule();
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  // For a temporary wrapper or a z-order constant this test fails: only m_hWnd is cleared, and the
  // window is not changed.
  if (h && Map().LookupPermanent(h) == this) {
    // The old procedure is put back only while AfxWndProc is still the window's current one. If
    // other code has subclassed the window since, writing m_pfnSuper would cut that later
    // procedure out of the chain.
    Map().RemovePermanent(h, this);
    // A subclassed window that lives on gets its own procedure back: no object answers for it now.
    if (m_pfnSuper && ::IsWindow(h) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC)) == &AfxWndProc)
      SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Attach comes before the procedure is swapped, so that AfxWndProc finds the object from the
  // first message on. Without an entry it would send the message straight to the platform's
  // DefWindowProc.
  if (!Attach(hWnd)) return FALSE;
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // As in the creation hook, AfxWndProc is not stored as its own predecessor, which would recurse
  // without end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent || !pParent->m_hWnd) return FALSE;
  HWND hWndControl = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // m_pfnSuper is null when the window had AfxWndProc from the start; there is then nothing to put
  // back, and only the link to the object ends.
  if (m_pfnSuper) SetWindowLongPtr(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// -- creation and destruction ------------------------------------------------------------------------

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // Turns the rectangle's edges into position and size: (10, 20, 110, 50) becomes x 10, y 20,
  // width 100, height 30. WS_CHILD is forced on, and for a child window the menu argument carries
  // the control id.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // The values go through a CREATESTRUCT so that an override can change them before the window
  // exists. On refusal PostNcDestroy still runs, so an object that deletes itself there is freed;
  // the caller must not use such an object after FALSE.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  kv::mfc::ThreadState& ts = Thread();
  // Kept so that a creation begun while another is pending gives the outer object its place back.
  CWnd* previous = ts.pWndInit;
  ts.pWndInit = this;
  HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                               cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Must be read before pWndInit is restored. Still equal to this means that creation failed
  // before the hook ran, for example on an unknown class name. No WM_NCDESTROY will then come, so
  // PostNcDestroy is called here.
  bool hooked = ts.pWndInit != this;
  ts.pWndInit = previous;
  // A window that failed during creation went through WM_NCDESTROY (and PostNcDestroy) already.
  if (!hooked) PostNcDestroy();
  // Uses only the local handle, since the object may have deleted itself if creation failed.
  return hWnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // An override that does not call this version must see to it that a class name is set.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // PostNcDestroy may delete the object during this call, so no member may be used after it.
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// -- the window procedure boundary -------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Looks for permanent objects only; a temporary wrapper never receives its window's messages.
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  kv::mfc::ThreadState& ts = Thread();
  // Handlers can send messages that come back through here. Restoring the saved message lets
  // Default() work after such a call: a WM_SIZE handler that sends WM_SETTEXT still gets WM_SIZE
  // passed on afterwards.
  MSG previous = ts.lastSentMsg;
  ts.lastSentMsg = MSG{hWnd, nMsg, wParam, lParam, 0, {}};
  // Lasts to the end of the function, so the exception report and PostNcDestroy also run with the
  // window's module current.
  kv::ModuleScope scope(pWnd->m_pModuleState ? pWnd->m_pModuleState : kv::CurrentModule());
  LRESULT result = 0;
  try {
    result = pWnd->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    kv::mfc::CatchScope owned(e);
    CWinApp* app = AfxGetApp();
    result = app ? app->ProcessWndProcException(e, &ts.lastSentMsg) : AfxProcessWndProcException(e, &ts.lastSentMsg);
  } catch (const std::bad_alloc&) {
    // Standard C++ allocation failures are not CException objects, so one on the stack stands in
    // and takes the same reporting path.
    CMemoryException memory(FALSE);
    CWinApp* app = AfxGetApp();
    result = app ? app->ProcessWndProcException(&memory, &ts.lastSentMsg)
                 : AfxProcessWndProcException(&memory, &ts.lastSentMsg);
  }
  // Runs after the handlers, even when one threw a caught exception or never called Default().
  // FinishNcDestroy checks that the link still exists.
  if (nMsg == WM_NCDESTROY) FinishNcDestroy(pWnd, hWnd);
  ts.lastSentMsg = previous;
  return result;
}

LRESULT CWnd::Default() {
  // Passes on the message as it arrived. A handler that wants changed arguments to take effect
  // must call DefWindowProc itself.
  const MSG& msg = Thread().lastSentMsg;
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The id is in the low word of wParam; lParam packs the control's handle word and the
  // notification code. With lParam 0x03000042 the handle word is 0x0042 and the code 0x0300
  // (EN_CHANGE).
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = WordToHandle<HWND>(LOWORD(lParam));
  int nCode = HIWORD(lParam);
  if (!hWndCtrl) {
    if (nID == 0) return FALSE;
    // A menu item or accelerator whose update handler disables it now is dropped.
    struct CTestCmdUI : CCmdUI {
      // Starts as TRUE so that a command without an update handler still runs.
      BOOL m_bEnabled = TRUE;
      void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
      }
      // There is no menu item or button behind this query, so check marks and text are ignored;
      // only the enabled state matters.
      void SetCheck(int) override {}
      void SetRadio(BOOL) override {}
      void SetText(LPCSTR) override {}
    } state;
    state.m_nID = nID;
    OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
    // TRUE counts as handled, so the dropped command does not go on to DefWindowProc.
    if (!state.m_bEnabled) return TRUE;
    nCode = CN_COMMAND;
  } else if (Thread().hLockoutNotifyWindow == m_hWnd) {
    return TRUE;  // UpdateData is filling the controls
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// -- message-map dispatch ----------------------------------------------------------------------------

namespace {

// Casts the map's generic pointer back to the handler's real type. The entry's signature must
// match the handler's declaration, or the call is undefined.
template <class F>
F As(AFX_PMSG pfn) {
  return kv::mfc::FromPmsg<F>(pfn);
}

CWnd* Wnd(uintptr_t h) { return CWnd::FromHandle(WordToHandle<HWND>(h)); }
CWnd* WndOf(HWND h) { return CWnd::FromHandle(h); }

// A registered message gets its number at run time, so its entry holds 0xC000 as a marker and, in
// nSig, the address of the variable with the number. That leaves no room for a signature, which is
// why OnWndMsg keeps AfxSig_lwl for these.
const AFX_MSGMAP_ENTRY* FindRegistered(const AFX_MSGMAP_ENTRY* e, UINT message) {
  for (; e->nSig != AfxSig_end; ++e)
    if (e->nMessage == 0xC000 && *reinterpret_cast<const UINT*>(e->nSig) == message) return e;
  return nullptr;
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // Commands are routed by id and notification code through OnCmdMsg, not looked up as a window
    // message below.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_SETCURSOR) {
    // The wait cursor stays while it is on.
    if (CWinApp* app = kv::mfc::UiApp(); app && app->m_nWaitCursorCount > 0) {
      // Shows the wait cursor again and ends the message here, so neither a handler nor the
      // default processing can replace it.
      app->DoWaitCursor(0);
      *pResult = TRUE;
      return TRUE;
    }
  }
  const AFX_MSGMAP_ENTRY* e = nullptr;
  UINT sig = AfxSig_lwl;
  // Walks from the object's own class towards its bases and stops at the first match, so a derived
  // class's handler hides the base's. The base handler runs only if the derived one calls it.
  for (const AFX_MSGMAP* map = GetMessageMap(); map && !e; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    if (message >= 0xC000 && message <= 0xFFFF) {
      e = FindRegistered(map->lpEntries, message);
    } else {
      e = AfxFindMessageEntry(map->lpEntries, message, 0, 0);
      if (e) sig = static_cast<UINT>(e->nSig);
    }
  }
  if (!e) return FALSE;

  AFX_PMSG pfn = e->pfn;
  // Stays 0 for handlers that return nothing, unless their case sets it.
  LRESULT r = 0;
  switch (sig) {
    case AfxSig_lwl:
      r = (this->*As<AFX_PMSG_lwl>(pfn))(wParam, lParam);
      break;
    case AfxSig_vv:
      (this->*As<AFX_PMSG_vv>(pfn))();
      break;
    case AfxSig_bv:
      r = (this->*As<AFX_PMSG_bv>(pfn))();
      break;
    case AfxSig_wv:
      r = (this->*As<AFX_PMSG_wv>(pfn))();
      break;
    case AfxSig_hv:
      r = reinterpret_cast<LRESULT>((this->*As<AFX_PMSG_hv>(pfn))());
      break;
    case AfxSig_vw:
      (this->*As<AFX_PMSG_vw>(pfn))(static_cast<UINT>(wParam));
      break;
    case AfxSig_vb:
      (this->*As<AFX_PMSG_vb>(pfn))(static_cast<BOOL>(wParam));
      break;
    case AfxSig_bb:
      r = (this->*As<AFX_PMSG_bb>(pfn))(static_cast<BOOL>(wParam));
      break;
    case AfxSig_vW:
      (this->*As<AFX_PMSG_vW>(pfn))(Wnd(wParam));
      break;
    case AfxSig_vD:
      (this->*As<AFX_PMSG_vD>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_bD:
      r = (this->*As<AFX_PMSG_bD>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_vM:
      (this->*As<AFX_PMSG_vM>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
      break;
    case AfxSig_is:
      r = (this->*As<AFX_PMSG_is>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_bs:
      r = (this->*As<AFX_PMSG_bs>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vsz:
      (this->*As<AFX_PMSG_vsz>(pfn))(reinterpret_cast<LPCSTR>(lParam));
      break;
    // The low word of lParam is the other window and the high word the minimized flag: 0x00010042
    // gives handle word 0x0042 and a flag of 1.
    case AfxSig_vwWb:
      (this->*As<AFX_PMSG_vwWb>(pfn))(LOWORD(wParam), Wnd(LOWORD(lParam)), HIWORD(lParam));
      break;
    case AfxSig_vbt:
      (this->*As<AFX_PMSG_vbt>(pfn))(static_cast<BOOL>(wParam), WordToHandle<HTASK>(static_cast<uintptr_t>(lParam)));
      break;
    case AfxSig_hDWw:
      r = reinterpret_cast<LRESULT>((this->*As<AFX_PMSG_hDWw>(pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                                    Wnd(LOWORD(lParam)), HIWORD(lParam)));
      break;
    case AfxSig_vwW:
      (this->*As<AFX_PMSG_vwW>(pfn))(static_cast<UINT>(wParam), Wnd(LOWORD(lParam)));
      break;
    case AfxSig_vmmi:
      (this->*As<AFX_PMSG_vmmi>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case AfxSig_lwwM:
      r = (this->*As<AFX_PMSG_lwwM>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam),
                                          CMenu::FromHandle(WordToHandle<HMENU>(HIWORD(lParam))));
      break;
    case AfxSig_vwwh:
      (this->*As<AFX_PMSG_vwwh>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), WordToHandle<HMENU>(HIWORD(lParam)));
      break;
    // LOWORD and HIWORD are unsigned, so the cast restores the sign. A window at x = -5 arrives as
    // 0xFFFB and would otherwise be reported at 65531.
    case AfxSig_vii:
      (this->*As<AFX_PMSG_vii>(pfn))(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      break;
    case AfxSig_vwl:
      (this->*As<AFX_PMSG_vwl>(pfn))(static_cast<UINT>(wParam), lParam);
      break;
    case AfxSig_bWww:
      r = (this->*As<AFX_PMSG_bWww>(pfn))(WndOf(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vbw:
      (this->*As<AFX_PMSG_vbw>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_vwii:
      (this->*As<AFX_PMSG_vwii>(pfn))(static_cast<UINT>(wParam), static_cast<int16_t>(LOWORD(lParam)),
                                      static_cast<int16_t>(HIWORD(lParam)));
      break;
    case AfxSig_vpos:
      (this->*As<AFX_PMSG_vpos>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case AfxSig_vOWNER:
      (this->*As<AFX_PMSG_vOWNER>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      // The handler returns nothing, but the sender must learn that the item was dealt with. The
      // measure and delete cases do the same.
      r = TRUE;
      break;
    case AfxSig_vMEASURE:
      (this->*As<AFX_PMSG_vMEASURE>(pfn))(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    case AfxSig_iCOMPARE:
      r = (this->*As<AFX_PMSG_iCOMPARE>(pfn))(static_cast<int>(wParam), reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
      break;
    case AfxSig_vDELETE:
      (this->*As<AFX_PMSG_vDELETE>(pfn))(static_cast<int>(wParam), reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
      r = TRUE;
      break;
    // WrapperOf gives a real CListBox whatever the window's class name is, where FromHandle could
    // return a plain CWnd.
    case AfxSig_iwLw:
      r = (this->*As<AFX_PMSG_iwLw>(pfn))(static_cast<UINT>(wParam),
                                          WrapperOf<CListBox>(WordToHandle<HWND>(LOWORD(lParam))), HIWORD(lParam));
      break;
    // The scroll bar pointer is null when the message carries no control handle, as for a window's
    // own scroll bars; handlers must test it.
    case AfxSig_vwwS:
      (this->*As<AFX_PMSG_vwwS>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam),
                                      WrapperOf<CScrollBar>(WordToHandle<HWND>(HIWORD(lParam))));
      break;
    case AfxSig_vwww:
      (this->*As<AFX_PMSG_vwww>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwp:
      (this->*As<AFX_PMSG_vwp>(pfn))(static_cast<UINT>(wParam), CPoint(static_cast<DWORD>(lParam)));
      break;
    case AfxSig_iWww:
      r = (this->*As<AFX_PMSG_iWww>(pfn))(WndOf(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vMwb:
      (this->*As<AFX_PMSG_vMwb>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                                      HIWORD(lParam));
      break;
    case AfxSig_vCALC:
      (this->*As<AFX_PMSG_vCALC>(pfn))(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      break;
    case AfxSig_wp:
      r = (this->*As<AFX_PMSG_wp>(pfn))(CPoint(static_cast<DWORD>(lParam)));
      break;
    // Either window may be null, since FromHandle returns null for a null handle.
    case AfxSig_vbWW:
      (this->*As<AFX_PMSG_vbWW>(pfn))(static_cast<BOOL>(wParam), Wnd(LOWORD(lParam)), Wnd(HIWORD(lParam)));
      break;
    default:
      return FALSE;  // a command signature in a window message's place
  }
  *pResult = r;
  // The message counts as handled even when the result is 0, so default processing happens only if
  // the handler asked for it with Default().
  return TRUE;
}
