// Windows: creation and destruction in the platform's message order, the window tree, window
// words and longs, properties, text and enabling.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/window_dc.h"
#include "platform/kernel/module.h"
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

namespace kv::user {

// Holds the window table and tree, and carries a window from creation to removal. Handles are
// resolved through Win, and parent, owner and children are stored as handles, so a link to a dead
// window resolves to null instead of a stale pointer. The front of a children list is the top of
// the z-order. Creation and destruction send messages whose handlers may destroy the very window
// being worked on, so code that still needs the window after a send looks it up again. The words,
// longs, properties, text and menu calls are thin accessors over the same Window record.
LRESULT CALLBACK DesktopWndProc(HWND, UINT, WPARAM, LPARAM);

// Built on the first call and shared from then on. Code inside the initialiser must work through s
// and d: calling Wm, or Win which uses it, would re-enter the static's own initialisation, which
// is undefined.
WmState& Wm() {
  static WmState* state = [] {
    auto* s = new WmState;  // lives for the process: window procedures may run at exit
    auto desktop = std::make_unique<Window>();
    auto cls = std::make_shared<WndClass>();
    cls->atom = 32769;
    cls->name = "#32769";
    cls->proc = DesktopWndProc;
    cls->system = true;
    cls->hbrBackground = (HBRUSH)(uintptr_t)(COLOR_BACKGROUND + 1);
    s->classes.push_back(cls);
    desktop->cls = cls;
    desktop->proc = DesktopWndProc;
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->created = true;
    desktop->rcWindow = desktop->rcClient = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Window* d = desktop.get();
    s->desktop = HwndOf(s->windows.Insert(std::move(desktop)));
    // The raw pointer was taken before the move because desktop is empty once Insert has taken
    // ownership. The handle can be stored only now, since the table hands it out.
    d->hwnd = s->desktop;
    // Class brushes given as COLOR_* + 1 fill with the system colour wherever they are used.
    kv::gdi::SetSystemColorLookup(GetSysColor);
    // The desktop paints itself when the queue is first read.
    d->update.Add(d->rcClient);
    d->erase = true;
    // A module's classes go when it unloads.
    kv::AddModuleHooks([](kv::ModuleState&) { return true; },
                       [](kv::ModuleState& m) { UnregisterModuleClasses(m.instance); });
    return s;
  }();
  return *state;
}

// Handles are table indices that fit in 16 bits, so zero and anything above 0xFFFF are refused
// before the lookup. The pointer is good only until the window is removed, which any sent message
// can bring about.
Window* Win(HWND hwnd) {
  uintptr_t n = reinterpret_cast<uintptr_t>(hwnd);
  if (n == 0 || n > 0xFFFF) return nullptr;
  return Wm().windows.Get((uint32_t)n);
}

HWND Desktop() { return Wm().desktop; }

bool IsTopLevel(const Window* w) { return w && w->parent == Wm().desktop; }

// Climbs until a window's parent is the desktop. A top-level window returns itself; a dead handle,
// or a climb that runs out first, gives null.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Win(hwnd);
  while (w && w->parent && !IsTopLevel(w)) w = Win(w->parent);
  return w && IsTopLevel(w) ? w->hwnd : nullptr;
}

// A single hidden ancestor makes the result false even if the window's own WS_VISIBLE is set. The
// final lookup is there for dead handles, for which the loop never runs.
bool IsVisibleChain(HWND hwnd) {
  for (Window* w = Win(hwnd); w; w = Win(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return Win(hwnd) != nullptr;
}

// A window counts as its own descendant. SetParent relies on this to refuse a window as its own
// parent as well as any window below it.
bool IsDescendant(HWND ancestor, HWND hwnd) {
  for (Window* w = Win(hwnd); w; w = Win(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

// Parents come before their children and siblings in z-order, so the root is element 0.
// EnumChildWindows depends on that to skip it.
static void Preorder(HWND h, std::vector<HWND>& out) {
  Window* w = Win(h);
  if (!w) return;
  out.push_back(h);
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) Preorder(c, out);
}

std::vector<HWND> AllWindowsPreorder(HWND root) {
  std::vector<HWND> out;
  Preorder(root, out);
  return out;
}

// Links a window into its parent's z-order: top-level windows on top (below the topmost ones
// unless it is topmost itself), child windows at the bottom, as the dialog manager expects.
static void LinkWindow(Window* w) {
  Window* p = Win(w->parent);
  if (!p) return;
  if (!IsTopLevel(w)) {
    p->children.push_back(w->hwnd);
    return;
  }
  auto it = p->children.begin();
  // With children T1, T2, A, where the first two are topmost, an ordinary new window N gives T1,
  // T2, N, A. A topmost one skips the loop and goes in front of T1.
  if (!(w->exStyle & WS_EX_TOPMOST))
    while (it != p->children.end() && Win(*it) && (Win(*it)->exStyle & WS_EX_TOPMOST)) ++it;
  p->children.insert(it, w->hwnd);
}

static void UnlinkWindow(Window* w) {
  if (Window* p = Win(w->parent)) std::erase(p->children, w->hwnd);
}

// Climbs from the window towards its top-level ancestor, telling each parent in turn. The handle
// sent stays that of the original window, but the id is that of the child directly below the
// receiver. A control with id 7 in a pane with id 3 reports 7 to the pane and 3 to the pane's
// parent.
void SendParentNotify(HWND hwnd, UINT event) {
  for (HWND h = hwnd;;) {
    Window* w = Win(h);
    if (!w || IsTopLevel(w) || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    // Read before the send, because the handler may destroy this window and leave w dangling.
    HWND parent = w->parent;
    WORD id = w->id;
    Send(parent, WM_PARENTNOTIFY, event, MAKELPARAM(HandleToWord(hwnd), id));
    h = parent;
  }
}

// Default place and size of overlapped windows: a cascade over three quarters of the screen.
static void DefaultPlacement(int* x, int* y, int* cx, int* cy, bool position, bool size) {
  // Shared by all callers and advanced only when a default position is handed out. With a step of
  // 24, windows land at 0, 24 and so on up to 168, and the ninth starts again at 0.
  static int cascade = 0;
  RECT screen = ScreenRect();
  int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  if (position) {
    *x = (cascade % 8) * step;
    *y = (cascade % 8) * step;
    ++cascade;
  }
  // A 1024 by 768 screen gives a window of 768 by 576.
  if (size) {
    *cx = sw * 3 / 4;
    *cy = sh * 3 / 4;
  }
}

// Undoes a creation that WM_NCCREATE refused, without sending WM_DESTROY or WM_NCDESTROY.
// Unlinking must come before the removal because it reads the parent from the window. The result
// is null so that the caller can return it directly.
static HWND FailCreate(HWND hwnd) {
  NotifyDestroyed(hwnd);
  if (Window* w = Win(hwnd)) {
    UnlinkWindow(w);
    Wm().windows.Remove((uint32_t)HandleToWord(hwnd));
  }
  return nullptr;
}

}  // namespace kv::user

using namespace kv::user;

// Returns null if the class or parent is unknown, if a handler refuses, or if the window is gone
// by the end. The window is in the table and the tree before its first message, so handlers can
// already use its handle.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID param) {
  WmState& wm = Wm();
  auto cls = FindClass(className, hInstance);
  if (!cls) return nullptr;
  if (hwndParent && !Win(hwndParent)) return nullptr;
  bool child = (style & WS_CHILD) != 0;
  if (child && !hwndParent) return nullptr;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->cls = cls;
  w->proc = cls->proc;
  w->hInstance = hInstance;
  w->exStyle = exStyle;
  bool visible = (style & WS_VISIBLE) != 0;
  int showMinMax = (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : 0;
  // The window starts hidden and in its normal state; the ShowWindow call at the end applies these
  // bits. Leaving them set here would make it count as visible before it has a client area.
  style &= ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (child) {
    w->parent = hwndParent;
    // For a child the menu argument carries its control id, cut to 16 bits.
    w->id = LOWORD((uintptr_t)hMenu);
  } else {
    w->parent = wm.desktop;
    // An owner is a top-level window, so naming a button as parent makes the window that contains
    // the button the owner.
    w->owner = hwndParent ? TopLevelOf(hwndParent) : nullptr;
    w->menu = hMenu;
    if (!(style & WS_POPUP)) style |= WS_CLIPSIBLINGS | WS_CAPTION;  // overlapped windows
  }
  w->style = style;
  // The class fixes the number of extra bytes for the window's lifetime. The word and long
  // accessors check their offsets against this size.
  w->extra.assign(cls->cbWndExtra, 0);

  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  if (overlapped) {
    // Only x and cx are tested. A default x replaces y as well, and a default cx replaces cy,
    // whatever was passed for them.
    bool defPos = x == CW_USEDEFAULT, defSize = cx == CW_USEDEFAULT;
    DefaultPlacement(&x, &y, &cx, &cy, defPos, defSize);
  } else {
    // There is no cascade for child and popup windows: a default position becomes 0, 0 and a
    // default size becomes empty.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  w->hwnd = HwndOf(wm.windows.Insert(std::move(owned)));
  if (!w->hwnd) return nullptr;
  HWND hwnd = w->hwnd;
  LinkWindow(w);

  // The class menu is a fallback for windows created without one. Children are left out because
  // their menu argument is an id.
  if (!child && !hMenu && cls->menuName) {
    if (const auto& menus = GetMenuHooks(); menus.loadClassMenu)
      w->menu = hMenu = menus.loadClassMenu(hInstance, cls->menuName);
  }

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = hInstance;
  cs.hMenu = hMenu;
  cs.hwndParent = hwndParent;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  // Handlers see the visible bit the caller asked for, although the window itself does not carry
  // it yet.
  cs.style = (LONG)(style | (visible ? WS_VISIBLE : 0));
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // The hook sees the requested size, before the tracking limits are applied, and may destroy the
  // window.
  RunCreationHook(hwnd, cs);
  if (!(w = Win(hwnd))) return nullptr;

  if ((style & WS_THICKFRAME) || overlapped) {
    MINMAXINFO mmi;
    GetMinMaxInfo(hwnd, &mmi);
    // The upper limit is raised to the lower one where needed, since std::clamp requires them in
    // order. A minimum of 120 with a maximum of 100 gives 120.
    cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    if (!(w = Win(hwnd))) return nullptr;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // WM_NCCREATE and WM_CREATE must report the size the window really gets, not the one first
  // requested.
  cs.cx = cx;
  cs.cy = cy;
  w->rcWindow = RECT{x, y, x + cx, y + cy};
  // Until WM_NCCALCSIZE answers, the client area is the whole window.
  w->rcClient = w->rcWindow;

  if (!Send(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) return FailCreate(hwnd);
  if (!(w = Win(hwnd))) return nullptr;
  w->created = true;

  RECT rc = w->rcWindow;
  // The handler receives the window rectangle and overwrites it with the client rectangle. A frame
  // taller or wider than the window would turn the rectangle inside out, so it is then cut to zero
  // height or width.
  Send(hwnd, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
  if (!(w = Win(hwnd))) return nullptr;
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  w->rcClient = rc;

  // By now the window is fully set up, so a refusal takes the normal destruction path with its
  // messages, unlike a refusal of WM_NCCREATE.
  if (Send(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = Win(hwnd))) return nullptr;

  RECT client = w->rcClient;
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  if (!(w = Win(hwnd))) return nullptr;
  // Read again because the WM_SIZE handler may have moved or resized the window.
  client = w->rcClient;
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if (!Win(hwnd)) return nullptr;

  if (child) SendParentNotify(hwnd, WM_CREATE);
  if (!Win(hwnd)) return nullptr;

  // A hidden window still gets its minimised or maximised placement. ShowWindow may make it
  // visible on the way, so the bit is cleared afterwards.
  if (showMinMax) {
    ShowWindow(hwnd, visible ? showMinMax : (showMinMax == SW_SHOWMINIMIZED ? SW_MINIMIZE : SW_MAXIMIZE));
    if (!visible && (w = Win(hwnd))) {
      // Minimised or maximised but still hidden.
      w->style &= ~WS_VISIBLE;
    }
  } else if (visible) {
    ShowWindow(hwnd, SW_SHOW);
  }
  // Showing runs window procedures, so the window may already be gone.
  return Win(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy, HWND hwndParent,
                  HMENU hMenu, HINSTANCE hInstance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, cx, cy, hwndParent, hMenu, hInstance, param);
}

namespace kv::user {

// Sends WM_DESTROY to a window and then to its children, parent first.
static void SendDestroy(HWND hwnd, std::vector<HWND>& sent) {
  Window* w = Win(hwnd);
  // The list of windows already told prevents a second WM_DESTROY when a handler moves a window to
  // another place in the tree during the walk.
  if (!w || std::find(sent.begin(), sent.end(), hwnd) != sent.end()) return;
  w->destroying = true;
  sent.push_back(hwnd);
  Send(hwnd, WM_DESTROY, 0, 0);
  if (!(w = Win(hwnd))) return;
  // Taken after the handler has run, so it reflects children added or removed there. It is a copy
  // because the children's handlers can change the list too.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) SendDestroy(c, sent);
}

// Sends WM_NCDESTROY children first and frees the windows.
static void SendNcDestroyAndFree(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w) return;
  w->destroying = true;
  // The front child is taken afresh on each round, since handlers can alter the list.
  while (!w->children.empty()) {
    HWND c = w->children.front();
    if (Window* cw = Win(c)) {
      if (!cw->destroying) {  // created during WM_DESTROY: it gets its WM_DESTROY now
        cw->destroying = true;
        Send(c, WM_DESTROY, 0, 0);
      }
    }
    SendNcDestroyAndFree(c);
    if (!(w = Win(hwnd))) return;
    // Guarantees progress: a handle whose window no longer exists would otherwise stay at the
    // front and the loop would never end.
    std::erase(w->children, c);
  }
  // Capture, focus, the active window, the caret, queued messages and device contexts are dealt
  // with before WM_NCDESTROY, while the handle still resolves.
  if (Wm().capture == hwnd) Wm().capture = nullptr;
  if (Wm().focus == hwnd) Wm().focus = nullptr;
  if (Wm().active == hwnd) Wm().active = nullptr;
  CaretWindowGone(hwnd);
  PurgeQueueFor(hwnd);
  ReleaseWindowDCs(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  NotifyDestroyed(hwnd);
  if (!(w = Win(hwnd))) return;
  // A top-level window takes its current menu with it. SetMenu refuses children, which have an id
  // instead.
  if (w->menu && !(w->style & WS_CHILD))
    if (const auto& menus = GetMenuHooks(); menus.destroyMenu) menus.destroyMenu(w->menu);
  UnlinkWindow(w);
  // Windows it owned that are somehow still there lose their owner.
  Wm().windows.ForEach([&](uint32_t, Window& o) {
    if (o.owner == hwnd) o.owner = nullptr;
  });
  Wm().windows.Remove((uint32_t)HandleToWord(hwnd));
}

}  // namespace kv::user

// For a window A with child B and owned popup P, the messages run: P WM_DESTROY, P WM_NCDESTROY, A
// WM_DESTROY, B WM_DESTROY, B WM_NCDESTROY, A WM_NCDESTROY. The desktop, a dead handle and a
// window already being destroyed give FALSE.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || hwnd == Desktop() || w->destroying) return FALSE;
  // Set before anything is sent, so a handler that calls DestroyWindow on the same window gets
  // FALSE instead of starting a nested teardown.
  w->destroying = true;

  if (w->style & WS_CHILD) SendParentNotify(hwnd, WM_DESTROY);
  // The notified parent may have destroyed itself and this window with it, which counts as
  // success.
  if (!(w = Win(hwnd))) return TRUE;

  if (w->style & WS_VISIBLE) {
    SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  WindowGoingAway(hwnd, true);

  // Owned windows go first.
  std::vector<HWND> ownedWindows;
  // Handles are collected first because destroying a window removes entries from the table being
  // walked.
  Wm().windows.ForEach([&](uint32_t, Window& o) {
    if (o.owner == hwnd && o.hwnd != hwnd) ownedWindows.push_back(o.hwnd);
  });
  for (HWND o : ownedWindows) DestroyWindow(o);
  if (!Win(hwnd)) return TRUE;

  std::vector<HWND> sent;
  SendDestroy(hwnd, sent);
  SendNcDestroyAndFree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Win(hwnd) != nullptr; }

HWND GetDesktopWindow(void) { return Desktop(); }

// A popup reports its owner, while an overlapped window reports null even if it has one. The
// desktop is never given as a parent.
HWND GetParent(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || hwnd == Desktop()) return nullptr;
  if (w->style & WS_CHILD) return w->parent == Desktop() ? nullptr : w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Null means the desktop. Only the link changes: WS_CHILD and the rectangles stay as they are. The
// result is the previous parent, or null on refusal.
HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = Win(hwnd);
  if (!w || hwnd == Desktop()) return nullptr;
  if (!newParent) newParent = Desktop();
  if (!Win(newParent) || IsDescendant(hwnd, newParent)) return nullptr;
  HWND old = w->parent;
  bool shown = IsVisibleChain(hwnd);
  // Must be measured before the window is unlinked, because it describes the area uncovered at the
  // old place.
  Region before = shown ? VisibleRegion(hwnd, false) : Region();
  UnlinkWindow(w);
  w->parent = newParent;
  // Goes to the top of the new parent's z-order, whereas a newly created child goes to the bottom.
  Win(newParent)->children.insert(Win(newParent)->children.begin(), hwnd);
  if (!before.Empty()) ExposeScreen(before);
  if (IsVisibleChain(hwnd)) {
    InvalidateFrame(hwnd);
    InvalidateClient(hwnd, Region(RECT{0, 0, 0x7FFF, 0x7FFF}), true, Kids::All);
  }
  RefreshOpenDCs();
  return old == Desktop() ? Desktop() : old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  // Child and owner are answered before the parent is looked up, so they also work for a window
  // without a parent, such as the desktop.
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  Window* p = Win(w->parent);
  if (!p) return nullptr;
  const auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return sib.front();
    case GW_HWNDLAST:
      return sib.back();
    case GW_HWNDNEXT:
      return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == sib.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT flag) {
  return flag == GW_HWNDNEXT || flag == GW_HWNDPREV ? GetWindow(hwnd, flag) : nullptr;
}

// Follows parents only through windows with WS_CHILD, so the climb ends at a popup or overlapped
// window. Unlike IsDescendant, a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || !Win(parent) || parent == hwnd) return FALSE;
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Win(w->parent);
  }
  return FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

// Looks at direct children only, and the first in z-order wins. Ids compare as 16 bits, so 65537
// finds a child with id 1.
HWND GetDlgItem(HWND parent, int id) {
  Window* p = Win(parent);
  if (!p) return nullptr;
  for (HWND c : p->children) {
    Window* cw = Win(c);
    if (cw && cw->id == (WORD)id) return c;
  }
  return nullptr;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!Win(parent) || !proc) return FALSE;
  // Works on a snapshot, so the callback may create or destroy windows: destroyed ones are skipped
  // and new ones are not visited. Grandchildren and deeper levels are included.
  std::vector<HWND> all = AllWindowsPreorder(parent);
  for (size_t i = 1; i < all.size(); ++i)
    if (Win(all[i]) && !proc(all[i], lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // A copy, for the same reason as in EnumChildWindows.
  std::vector<HWND> tops = Win(Desktop())->children;
  for (HWND h : tops)
    if (Win(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

// A null class or title matches anything. A class given as an atom is first resolved to its class
// object, and an unknown atom ends the search at once.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  std::shared_ptr<WndClass> cls;
  if (className) {
    if (IS_INTRESOURCE(className)) {
      for (auto& c : Wm().classes)
        if (c->atom == (ATOM)(uintptr_t)className) cls = c;
    }
    if (!IS_INTRESOURCE(className) || cls) {
      // compared below by name or class object
    } else {
      return nullptr;
    }
  }
  for (HWND h : Win(Desktop())->children) {
    Window* w = Win(h);
    if (!w) continue;
    if (className) {
      if (IS_INTRESOURCE(className) ? w->cls != cls : strcasecmp(w->cls->name.c_str(), className) != 0) continue;
    }
    // Compares the stored text without sending WM_GETTEXT, so a procedure that answers that
    // message itself is not consulted.
    if (windowName && strcasecmp(w->text.c_str(), windowName) != 0) continue;
    return h;
  }
  return nullptr;
}

// -- window words and longs -------------------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    // The whole word must fit: with 4 extra bytes, index 2 is accepted and index 3 gives 0. The
    // copy by memcpy allows odd offsets.
    if ((size_t)index + 2 > w->extra.size()) return 0;
    WORD v;
    memcpy(&v, &w->extra[index], 2);
    return v;
  }
  switch (index) {
    case GWW_HINSTANCE:
      return HandleToWord(w->hInstance);
    case GWW_HWNDPARENT:
      // One index serves two links: the parent for a child, the owner for other windows.
      return HandleToWord((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWW_ID:
      return (w->style & WS_CHILD) ? w->id : HandleToWord(w->menu);
    default:
      return 0;
  }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, index);
  if (index >= 0) {
    if ((size_t)index + 2 > w->extra.size()) return 0;
    memcpy(&w->extra[index], &value, 2);
    return old;
  }
  switch (index) {
    case GWW_HINSTANCE:
      w->hInstance = WordToHandle<HINSTANCE>(value);
      break;
    case GWW_HWNDPARENT:
      if (w->style & WS_CHILD) return 0;  // SetParent changes a parent
      // Passes through TopLevelOf, so a child's handle is replaced by its top-level window and a
      // dead handle clears the owner.
      w->owner = value ? TopLevelOf(HwndOf(value)) : nullptr;
      break;
    case GWW_ID:
      if (w->style & WS_CHILD)
        w->id = value;
      else
        w->menu = WordToHandle<HMENU>(value);
      break;
    default:
      return 0;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if ((size_t)index + 4 > w->extra.size()) return 0;
    LONG v;
    memcpy(&v, &w->extra[index], 4);
    return v;
  }
  switch (index) {
    case GWL_STYLE:
      return (LONG)w->style;
    case GWL_EXSTYLE:
      return (LONG)w->exStyle;
    case GWL_WNDPROC:
      return 0;  // a pointer: GetWindowLongPtr
    default:
      // The remaining negative indices hold 16-bit values, so the word version answers them.
      return GetWindowWord(hwnd, index);
  }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (index >= 0) {
    if ((size_t)index + 4 > w->extra.size()) return 0;
    LONG old;
    memcpy(&old, &w->extra[index], 4);
    memcpy(&w->extra[index], &value, 4);
    return old;
  }
  switch (index) {
    case GWL_STYLE: {
      LONG old = (LONG)w->style;
      // Only the stored bits change: no message is sent and nothing is repainted here.
      w->style = (DWORD)value;
      return old;
    }
    case GWL_EXSTYLE: {
      LONG old = (LONG)w->exStyle;
      w->exStyle = (DWORD)value;
      return old;
    }
    case GWL_WNDPROC:
      return 0;
    default:
      return SetWindowWord(hwnd, index, (WORD)value);
  }
}

// Extra bytes too few for a pointer fall back to the 32-bit read. With 8-byte pointers and 4 extra
// bytes, index 0 returns those 4 bytes widened.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) return (LONG_PTR)w->proc;
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    memcpy(&v, &w->extra[index], sizeof v);
    return v;
  }
  return GetWindowLong(hwnd, index);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (index == GWL_WNDPROC) {
    // A null procedure is refused, since the window could not then handle messages. Otherwise the
    // old procedure is returned so that the new one can pass messages on.
    if (!value) return 0;
    LONG_PTR old = (LONG_PTR)w->proc;
    w->proc = (WNDPROC)value;
    return old;
  }
  if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR old;
    memcpy(&old, &w->extra[index], sizeof old);
    memcpy(&w->extra[index], &value, sizeof value);
    return old;
  }
  return SetWindowLong(hwnd, index, (LONG)value);
}

// -- properties -------------------------------------------------------------------------------

namespace {
// Atoms and strings share one key space: atom 12 and the string "#12" name the same property.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
  return name;
}
// Names match without regard to case. The iterator holds only until the property list changes.
auto FindProp(Window* w, LPCSTR name) {
  std::string key = PropKey(name);
  return std::find_if(w->props.begin(), w->props.end(),
                      [&](const auto& p) { return strcasecmp(p.first.c_str(), key.c_str()) == 0; });
}
}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = Win(hwnd);
  if (!w || !name) return FALSE;
  auto it = FindProp(w, name);
  if (it != w->props.end())
    it->second = data;
  else
    w->props.emplace_back(PropKey(name), data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = Win(hwnd);
  if (!w || !name) return nullptr;
  auto it = FindProp(w, name);
  return it == w->props.end() ? nullptr : it->second;
}

// Only the entry is erased; the data goes back to the caller and is not freed.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = Win(hwnd);
  if (!w || !name) return nullptr;
  auto it = FindProp(w, name);
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

// Returns the callback's last result, or -1 if it was never called. A zero result stops the walk.
int EnumProps(HWND hwnd, PROPENUMPROC proc) {
  Window* w = Win(hwnd);
  if (!w || !proc) return -1;
  auto props = w->props;  // the callback may remove properties
  int last = -1;
  for (auto& [name, data] : props) {
    // The callback may destroy the window; the names and data still come from the copy, so leaving
    // the loop is enough.
    if (!Win(hwnd)) break;
    LPCSTR key = name.c_str();
    // Turns a stored key such as "#12" back into the atom the property was set with.
    if (name[0] == '#') key = MAKEINTRESOURCE(std::stoi(name.substr(1)));
    last = proc(hwnd, key, data);
    if (!last) break;
  }
  return last;
}

// -- text -------------------------------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) { Send(hwnd, WM_SETTEXT, 0, (LPARAM)text); }

int GetWindowText(HWND hwnd, LPSTR buf, int cbMax) {
  if (!buf || cbMax <= 0) return 0;
  // Leaves an empty string if the window is gone or its procedure writes nothing.
  buf[0] = 0;
  return (int)Send(hwnd, WM_GETTEXT, (WPARAM)cbMax, (LPARAM)buf);
}

int GetWindowTextLength(HWND hwnd) { return (int)Send(hwnd, WM_GETTEXTLENGTH, 0, 0); }

// -- enabling ---------------------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Win(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so that it can end a drag or other mode before input
    // is cut off.
    Send(hwnd, WM_CANCELMODE, 0, 0);
    if (!(w = Win(hwnd))) return FALSE;
    w->style |= WS_DISABLED;
    // Focus or capture held by a window inside this one must go as well, or input would still
    // reach a part of the disabled window.
    if (Wm().focus && IsDescendant(hwnd, Wm().focus)) SetFocus(nullptr);
    if (Wm().capture && IsDescendant(hwnd, Wm().capture)) ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// -- menus (the menu objects come with the menu code) -----------------------------------------

HMENU GetMenu(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Win(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  w->menu = menu;
  // A menu bar takes space from the client area, so adding or removing one needs the frame worked
  // out again; position, size and z-order stay. The previous menu is not destroyed and stays with
  // the caller.
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void DrawMenuBar(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || (w->style & WS_CHILD)) return;
  // Same frame update as in SetMenu, for a menu whose contents changed while its handle did not.
  SetWindowPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
