// The menu loop: the bar of a window (entered by a click on it, by Alt or F10, or by Alt and a
// mnemonic), the system menu, and TrackPopupMenu. Pop-ups open as top-most windows that never
// take the activation; the owner holds the capture while the loop reads every message itself:
// mouse and keys drive the menu, everything else is dispatched, and the modal hook runs every
// turn. The chosen command is posted once every pop-up is gone.
#include <algorithm>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/menu_hooks.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace kv::user::menu {
namespace {

// Runs a menu as one Loop object on the stack of TrackBar or TrackPopupMenu, with g_loop pointing
// at it meanwhile. Both send WM_INITMENU, set up the first selection or pop-up, let Run read
// messages, clear g_loop and call Finish. The mouse and key handlers change the selection and the
// stack of open pop-ups, and end the menu by setting `done`, which Run checks. Messages sent to
// the owner run its code in the middle of all this, so windows and menus are checked again after
// many of them. A static initializer hooks the bar into the window manager.
constexpr char kPopupClass[] = "KvMenuPopup";
// Differs from -1, which means that nothing is selected. Both are negative, so ItemAt gives null
// for either.
constexpr int kSysEntry = -2;  // the system menu box as a place on the bar
constexpr WPARAM kMsgfMenu = 2;

// One open pop-up. `sel` is mirrored by MF_HILITE in the item's flags, which is what the painting
// reads, so the two must change together.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int sel = -1;
};

// State of one run of the menu, gone when the entry function returns. `popups` is ordered from the
// outermost to the deepest, and each level after the first was opened from the selected item of
// the level before it.
struct Loop {
  HWND owner = nullptr;
  bool barMode = false;  // the bar (and the system menu box) take part
  HMENU bar = nullptr;
  HMENU sys = nullptr;
  int barSel = -1;  // a bar position, kSysEntry, or -1
  std::vector<Level> popups;
  bool done = false;
  // `command` and `systemCommand` mean something only when this is set; a dismissed menu ends with
  // `done` alone.
  bool chosen = false;
  UINT command = 0;
  bool systemCommand = false;
  bool closeOnUp = false;  // a press on the open bar entry closes the menu when released
  bool pressed = false;    // a button went down on the menu (or was down at the start)
  int exitKey = 0;         // Alt or F10 went down: the loop ends on its release
  // The flags given to TrackPopupMenu, for alignment and TPM_RIGHTBUTTON alike; 0 when the loop
  // runs on a bar.
  UINT popupAlign = 0;
};

// Set from just before WM_INITMENU until Run has returned. While it is set, both entry functions
// refuse to start a second loop.
Loop* g_loop = nullptr;

bool Enabled(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }
// Grayed items can be highlighted, they just cannot be opened or chosen; only separators are
// skipped.
bool Selectable(const Item& it) { return !(it.flags & MF_SEPARATOR); }

// Null for a stale menu or a position out of range, so callers may pass -1 or kSysEntry. The
// pointer goes into the menu's vector and holds only until items are added or removed.
Item* ItemAt(HMENU h, int pos) {
  Menu* m = Get(h);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return nullptr;
  return &m->items[(size_t)pos];
}

void SetHilite(HMENU h, int pos, bool on) {
  if (Item* it = ItemAt(h, pos)) it->flags = on ? (it->flags | MF_HILITE) : (it->flags & ~MF_HILITE);
}

LPARAM SelectLParam(const Item& it, HMENU holder, bool mouse) {
  Menu* m = Get(holder);
  // Only the low byte of the stored flags is passed on, so MF_SEPARATOR has to be added back
  // below. A checked command selected with the mouse gives MF_CHECKED, MF_HILITE and
  // MF_MOUSESELECT, with the holding menu in the high word.
  UINT flags = (it.flags & 0xFF & ~MF_HILITE) | MF_HILITE | (it.popup ? MF_POPUP : 0);
  if (it.flags & MF_SEPARATOR) flags |= MF_SEPARATOR;
  if (m && m->system) flags |= MF_SYSMENU;
  if (mouse) flags |= MF_MOUSESELECT;
  return MAKELONG((WORD)flags, HandleToWord(holder));
}

WPARAM SelectWParam(const Item& it) { return it.popup ? (WPARAM)HandleToWord(it.popup) : (WPARAM)it.id; }

// -- the pop-up window --------------------------------------------------------------------------

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      // OpenPopup keeps the menu handle in the window's extra bytes.
      PaintPopup((HMENU)GetWindowLongPtr(hwnd, 0), dc, client);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // PaintPopup fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      // A click must not take the activation away from the owner.
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void EnsurePopupClass() {
  static bool done = false;
  if (done) return;
  auto c = std::make_shared<WndClass>();
  c->atom = Wm().nextAtom++;
  c->name = kPopupClass;
  c->style = CS_SAVEBITS;
  c->proc = PopupProc;
  // Room for the menu handle that OpenPopup stores at offset 0.
  c->cbWndExtra = sizeof(LONG_PTR);
  c->hCursor = StockCursor(IDC_ARROW);
  c->system = true;
  Wm().classes.push_back(std::move(c));
  done = true;
}

// -- selection and pop-ups ---------------------------------------------------------------------

void RedrawPopup(const Level& l) {
  if (!IsWindow(l.wnd)) return;
  // Painted at once rather than at the next WM_PAINT, so the new highlight shows before the owner
  // hears of the selection.
  InvalidateRect(l.wnd, nullptr, FALSE);
  UpdateWindow(l.wnd);
}

void SelectInPopup(Loop& L, size_t level, int pos, bool mouse) {
  if (level >= L.popups.size()) return;
  Level& l = L.popups[level];
  // An unchanged selection sends no second WM_MENUSELECT, which matters because each mouse move
  // over an item can come here.
  if (l.sel == pos) return;
  SetHilite(l.menu, l.sel, false);
  l.sel = pos;
  Item* it = ItemAt(l.menu, pos);
  if (it && Selectable(*it)) {
    it->flags |= MF_HILITE;
  } else {
    // A separator or a position out of range leaves the level without a selection, and the owner
    // gets no message.
    l.sel = -1;
  }
  RedrawPopup(l);
  if (l.sel >= 0) {
    // The message is built from copies. The owner's handler can change the menu, so `it` is not
    // used after the send.
    Item copy = *it;
    HMENU holder = l.menu;
    SendMessage(L.owner, WM_MENUSELECT, SelectWParam(copy), SelectLParam(copy, holder, mouse));
  }
}

void ClosePopupsFrom(Loop& L, size_t level) {
  while (L.popups.size() > level) {
    Level l = L.popups.back();
    // The level leaves the stack before its window is destroyed, so code that runs during the
    // destruction finds no entry for a dying window. Levels go deepest first; level 0 closes them
    // all.
    L.popups.pop_back();
    SetHilite(l.menu, l.sel, false);
    if (IsWindow(l.wnd)) DestroyWindow(l.wnd);
  }
}

POINT ScreenSize() { return POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Opens `popup` with its top-left corner at `at` (screen); `parentRight` and `parentLeft` bound
// a cascading pop-up, which flips to the left of its parent when it does not fit on the right.
bool OpenPopup(Loop& L, HMENU popup, int posInParent, POINT at, const RECT* parent) {
  Menu* m = Get(popup);
  if (!m) return false;
  bool sys = m->system;
  // Done before WM_INITMENUPOPUP, so that the owner's handler has the last word on the item
  // states.
  if (sys) UpdateSystemMenu(L.owner, popup);
  SendMessage(L.owner, WM_INITMENUPOPUP, (WPARAM)HandleToWord(popup), MAKELONG((WORD)posInParent, sys ? 1 : 0));
  // The handler may have ended the loop or destroyed the owner or the menu. It may also have
  // changed the items, which is why measuring waits until after this point.
  if (L.done || !IsWindow(L.owner) || !Get(popup)) return false;
  SIZE s = LayoutPopup(popup);
  // LayoutPopup gives the client size; the window adds a border on each side.
  int w = s.cx + 2 * GetSystemMetrics(SM_CXBORDER), h = s.cy + 2 * GetSystemMetrics(SM_CYBORDER);
  // Only the first pop-up of TrackPopupMenu is aligned; submenus and bar pop-ups take their corner
  // as given.
  if (L.popups.empty() && !L.barMode) {
    if (L.popupAlign & TPM_CENTERALIGN)
      at.x -= w / 2;
    else if (L.popupAlign & TPM_RIGHTALIGN)
      at.x -= w;
  }
  POINT screen = ScreenSize();
  // On a 640 wide screen, a pop-up 120 wide at x 599 would end at 719. With its parent's left edge
  // at 500 it moves to 500 - 120 + 1 = 381 and overlaps the parent by one pixel.
  if (at.x + w > screen.x) at.x = parent ? parent->left - w + 1 : screen.x - w;
  if (at.y + h > screen.y) at.y = screen.y - h;
  // A pop-up larger than the screen keeps its top-left corner visible.
  at.x = std::max<LONG>(at.x, 0);
  at.y = std::max<LONG>(at.y, 0);
  EnsurePopupClass();
  HWND wnd = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, at.x, at.y, w, h, L.owner, nullptr,
                            nullptr, nullptr);
  if (!wnd) return false;
  // The window is created hidden, and the handle must be stored before it is shown, because the
  // first paint reads it.
  SetWindowLongPtr(wnd, 0, (LONG_PTR)popup);
  L.popups.push_back(Level{popup, wnd, -1});
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  UpdateWindow(wnd);
  return true;
}

// The first (dir 1) or last (dir -1) selectable item after `from`, wrapping; -1 when none.
int NextSelectable(HMENU h, int from, int dir) {
  Menu* m = Get(h);
  if (!m || m->items.empty()) return -1;
  int n = (int)m->items.size();
  int pos = from;
  for (int i = 0; i < n; ++i) {
    // A negative start enters at the near end. With four items, 3 going down gives (3 + 1 + 4) % 4
    // = 0, and 0 going up gives 3. After n steps the search is back at `from`, so a sole
    // selectable item is found again.
    pos = pos < 0 ? (dir > 0 ? 0 : n - 1) : (pos + dir + n) % n;
    if (Selectable(m->items[(size_t)pos])) return pos;
  }
  return -1;
}

// Opens the pop-up of the item selected at `level`; selects its first item when asked.
void OpenSelectedSubmenu(Loop& L, size_t level, bool selectFirst) {
  if (level >= L.popups.size()) return;
  // A copy, because closing and opening pop-ups below changes the vector. The submenu handle and
  // the item's rectangle are copied for the same reason: OpenPopup sends a message that can change
  // the items.
  Level l = L.popups[level];
  Item* it = ItemAt(l.menu, l.sel);
  if (!it || !it->popup || !Enabled(*it)) return;
  HMENU sub = it->popup;
  RECT item = it->rect;
  RECT parent;
  GetWindowRect(l.wnd, &parent);
  POINT at{item.right, item.top};
  ClientToScreen(l.wnd, &at);
  // Only the y from ClientToScreen is kept; x comes from the parent window, overlapping its right
  // border by one pixel.
  at.x = parent.right - 1;
  // Raised by the new window's own border, so that its first item lines up with the item it opens
  // from.
  at.y -= GetSystemMetrics(SM_CYBORDER);
  ClosePopupsFrom(L, level + 1);
  if (OpenPopup(L, sub, l.sel, at, &parent) && selectFirst)
    SelectInPopup(L, level + 1, NextSelectable(sub, -1, 1), false);
}

// -- the bar ----------------------------------------------------------------------------------------

std::vector<int> BarEntries(const Loop& L) {
  // The system menu box comes first, so going left from the first bar item reaches it. Separators
  // are left out.
  std::vector<int> v;
  if (L.sys) v.push_back(kSysEntry);
  if (Menu* m = Get(L.bar))
    for (size_t i = 0; i < m->items.size(); ++i)
      if (Selectable(m->items[i])) v.push_back((int)i);
  return v;
}

RECT SysBoxOnScreen(HWND hwnd) {
  RECT r = WindowRectOnScreen(hwnd);
  int f = FrameWidthOf(hwnd);
  int bw = GetSystemMetrics(SM_CXSIZE), ch = GetSystemMetrics(SM_CYCAPTION);
  // The bottom is the last line inside the box, as with bar items, so hit tests include it and
  // pop-ups open one line below it.
  return RECT{r.left + f, r.top + f, r.left + f + bw, r.top + f + ch - 1};
}

// Reads the stored rectangles, so the bar must have been laid out for its present place before
// this is called.
RECT BarItemOnScreen(HWND hwnd, int pos) {
  Item* it = ItemAt(GetMenu(hwnd), pos);
  if (!it) return RECT{};
  POINT o = WindowOriginOnScreen(hwnd);
  return RECT{it->rect.left + o.x, it->rect.top + o.y, it->rect.right + o.x, it->rect.bottom + o.y};
}

void LayoutOwnerBar(const Loop& L) {
  RECT bar = BarRect(L.owner);
  if (L.bar && bar.right > bar.left) LayoutBar(L.bar, bar.left, bar.top, bar.right - bar.left);
}

void SelectBar(Loop& L, int entry, bool mouse) {
  if (L.barSel == entry) return;
  if (L.barSel >= 0) SetHilite(L.bar, L.barSel, false);
  L.barSel = entry;
  if (entry >= 0) SetHilite(L.bar, entry, true);
  // The bar is repainted before the owner is told, as with pop-ups.
  RepaintBar(L.owner);
  if (entry == kSysEntry && Get(L.sys)) {
    // The system menu box has no Item behind it, so its flags are put together here.
    UINT flags = MF_POPUP | MF_HILITE | MF_SYSMENU | (mouse ? MF_MOUSESELECT : 0);
    SendMessage(L.owner, WM_MENUSELECT, (WPARAM)HandleToWord(L.sys), MAKELONG((WORD)flags, HandleToWord(L.sys)));
  } else if (Item* it = ItemAt(L.bar, entry)) {
    // Copied for the same reason as in SelectInPopup.
    Item copy = *it;
    SendMessage(L.owner, WM_MENUSELECT, SelectWParam(copy), SelectLParam(copy, L.bar, mouse));
  }
}

// Opens the pop-up of the selected bar entry; selects its first item when asked.
void OpenBarPopup(Loop& L, bool selectFirst) {
  // Closing everything first makes the new pop-up level 0, which the selection below counts on.
  ClosePopupsFrom(L, 0);
  HMENU popup = nullptr;
  int pos = 0;
  POINT at{};
  if (L.barSel == kSysEntry) {
    popup = L.sys;
    RECT box = SysBoxOnScreen(L.owner);
    at = POINT{box.left, box.bottom + 1};
  } else {
    Item* it = ItemAt(L.bar, L.barSel);
    // A plain command or a disabled entry stays selected with nothing open.
    if (!it || !it->popup || !Enabled(*it)) return;
    popup = it->popup;
    pos = L.barSel;
    RECT r = BarItemOnScreen(L.owner, L.barSel);
    at = POINT{r.left, r.bottom + 1};
  }
  if (OpenPopup(L, popup, pos, at, nullptr) && selectFirst) SelectInPopup(L, 0, NextSelectable(popup, -1, 1), false);
}

void MoveOnBar(Loop& L, int dir) {
  std::vector<int> entries = BarEntries(L);
  if (entries.empty()) return;
  auto it = std::find(entries.begin(), entries.end(), L.barSel);
  int i = it == entries.end() ? 0 : (int)(it - entries.begin());
  int n = (int)entries.size();
  // Noted before the pop-ups close: with a pop-up open, the next entry opens as well, otherwise
  // only the highlight moves.
  bool wasOpen = !L.popups.empty();
  ClosePopupsFrom(L, 0);
  // Wraps at both ends. With entries {-2, 0, 1}, going right from 1 gives index (2 + 1 + 3) % 3 =
  // 0, the system menu box.
  SelectBar(L, entries[(size_t)((i + dir + n) % n)], false);
  if (wasOpen) OpenBarPopup(L, true);
}

// -- choosing -------------------------------------------------------------------------------------

void Choose(Loop& L, HMENU holder, const Item& it) {
  // A disabled item leaves the menu open. Otherwise the choice is only recorded here; Finish posts
  // it once the pop-ups are gone.
  if (!Enabled(it) || (it.flags & MF_SEPARATOR)) return;
  Menu* m = Get(holder);
  L.chosen = true;
  L.command = it.id;
  // Decides between WM_SYSCOMMAND and WM_COMMAND in Finish.
  L.systemCommand = m && m->system;
  L.done = true;
}

// Acts on the item at `pos` of a level as Enter does: opens a pop-up, chooses a command.
void Activate(Loop& L, size_t level, int pos) {
  SelectInPopup(L, level, pos, false);
  // Looked up after the selection, because the WM_MENUSELECT handler can have changed the items.
  Item* it = ItemAt(L.popups[level].menu, pos);
  if (!it) return;
  if (it->popup)
    OpenSelectedSubmenu(L, level, true);
  else
    Choose(L, L.popups[level].menu, *it);
}

// -- mouse ---------------------------------------------------------------------------------------

// The deepest pop-up under a screen point and the item there (-1 on its border).
std::optional<std::pair<size_t, int>> HitPopup(const Loop& L, POINT pt) {
  // Deepest first, because a later pop-up lies over its parents where they overlap.
  for (size_t i = L.popups.size(); i-- > 0;) {
    const Level& l = L.popups[i];
    RECT r;
    GetWindowRect(l.wnd, &r);
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
    POINT c = pt;
    ScreenToClient(l.wnd, &c);
    int pos = -1;
    if (Menu* m = Get(l.menu))
      for (size_t k = 0; k < m->items.size(); ++k) {
        const RECT& ir = m->items[k].rect;
        if (c.x >= ir.left && c.x < ir.right && c.y >= ir.top && c.y < ir.bottom) pos = (int)k;
      }
    return std::make_pair(i, pos);
  }
  return std::nullopt;
}

std::optional<int> HitBar(const Loop& L, POINT pt) {
  // Under TrackPopupMenu the owner's bar takes no part and counts as outside the menu.
  if (!L.barMode) return std::nullopt;
  if (L.sys) {
    RECT box = SysBoxOnScreen(L.owner);
    // The right edge is exclusive but the bottom inclusive, to match rectangles that end one line
    // early.
    if (pt.x >= box.left && pt.x < box.right && pt.y >= box.top && pt.y <= box.bottom) return kSysEntry;
  }
  if (Menu* m = Get(L.bar))
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (!Selectable(m->items[i])) continue;
      RECT r = BarItemOnScreen(L.owner, (int)i);
      if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y <= r.bottom) return (int)i;
    }
  return std::nullopt;
}

void OnMouse(Loop& L, const MSG& m) {
  POINT pt = m.pt;
  bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
              m.message == WM_RBUTTONDBLCLK;
  bool up = m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP;
  // Tells a drag along the bar from a plain move: with nothing open, the selection follows the
  // mouse only while a button is held.
  bool anyDown = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
  if (down) L.pressed = true;
  auto popupHit = HitPopup(L, pt);
  // Pop-ups cover the bar, so the bar is tried only when none of them is hit.
  std::optional<int> barHit = popupHit ? std::nullopt : HitBar(L, pt);

  if (popupHit) {
    auto [level, pos] = *popupHit;
    // The border of a pop-up belongs to the menu but does nothing, not even dismiss it.
    if (pos < 0) return;
    HMENU menu = L.popups[level].menu;
    // Moving back to the item whose submenu is open keeps that submenu, with its selection, as it
    // is.
    bool ownChildOpen = L.popups.size() > level + 1 && L.popups[level].sel == pos;
    // Acts when the item is new, or when a deeper pop-up belongs to another item; moves within the
    // selected item do nothing.
    if (!ownChildOpen && (L.popups[level].sel != pos || L.popups.size() > level + 1)) {
      ClosePopupsFrom(L, level + 1);
      SelectInPopup(L, level, pos, true);
      Item* it = ItemAt(menu, pos);
      if (it && it->popup && level < L.popups.size()) OpenSelectedSubmenu(L, level, false);
    }
    // Looked up again, since selecting and opening above send messages to the owner.
    Item* it = ItemAt(menu, pos);
    // The right button chooses only when TrackPopupMenu was given TPM_RIGHTBUTTON.
    bool choosingUp = m.message == WM_LBUTTONUP || (m.message == WM_RBUTTONUP && (L.popupAlign & TPM_RIGHTBUTTON));
    if (up && choosingUp && it && !it->popup) Choose(L, menu, *it);
    return;
  }
  if (barHit) {
    int entry = *barHit;
    if (down) {
      // A press on the entry that is already open waits for the release to close it, so a drag
      // from there into the pop-up can still choose an item.
      if (entry == L.barSel && !L.popups.empty()) {
        L.closeOnUp = true;
      } else {
        L.closeOnUp = false;
        ClosePopupsFrom(L, 0);
        SelectBar(L, entry, true);
        OpenBarPopup(L, false);
      }
    } else if (entry != L.barSel && (anyDown || !L.popups.empty())) {
      ClosePopupsFrom(L, 0);
      SelectBar(L, entry, true);
      OpenBarPopup(L, false);
    }
    if (m.message == WM_LBUTTONUP) {
      if (L.closeOnUp) {
        L.done = true;
      } else if (Item* it = entry >= 0 ? ItemAt(L.bar, entry) : nullptr; it && !it->popup) {
        Choose(L, L.bar, *it);
      }
      L.closeOnUp = false;
    }
    return;
  }
  // Outside every part of the menu: a press dismisses it, and so does releasing a drag that
  // began on it.
  if (down || (up && L.pressed)) L.done = true;
}

// -- keys -----------------------------------------------------------------------------------------

void OnMnemonic(Loop& L, int ch) {
  // Mnemonic returns lower case, so the typed character is lowered to match.
  ch = std::tolower(ch & 0xFF);
  // Without an open pop-up the character is looked up on the bar, otherwise in the deepest pop-up
  // only. The first match wins, and a character without a match beeps and leaves the menu as it
  // is.
  if (L.popups.empty()) {
    if (!L.barMode) return;
    if (Menu* m = Get(L.bar))
      for (size_t i = 0; i < m->items.size(); ++i) {
        if (!Selectable(m->items[i]) || Mnemonic(m->items[i].text) != ch) continue;
        // Must come before OpenBarPopup, which opens whatever entry is selected.
        SelectBar(L, (int)i, false);
        Item* it = ItemAt(L.bar, (int)i);
        if (it && it->popup)
          OpenBarPopup(L, true);
        else if (it)
          Choose(L, L.bar, *it);
        return;
      }
    MessageBeep(0);
    return;
  }
  size_t level = L.popups.size() - 1;
  if (Menu* m = Get(L.popups[level].menu))
    for (size_t i = 0; i < m->items.size(); ++i)
      if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == ch) {
        Activate(L, level, (int)i);
        return;
      }
  MessageBeep(0);
}

// True when the key was handled (it then gives no character).
bool OnKey(Loop& L, int vk) {
  if (vk == VK_MENU || vk == VK_F10) {
    // Only arms the exit; OnKeyMessage ends the loop when the same key is released.
    L.exitKey = vk;
    return true;
  }
  if (L.popups.empty()) {
    switch (vk) {
      case VK_ESCAPE:
        L.done = true;
        return true;
      case VK_LEFT:
      case VK_RIGHT:
        MoveOnBar(L, vk == VK_LEFT ? -1 : 1);
        return true;
      case VK_UP:
      case VK_DOWN:
      case VK_RETURN: {
        // The system menu box has a negative position and gives null here, so it goes on to
        // OpenBarPopup like an entry with a pop-up.
        Item* it = L.barSel >= 0 ? ItemAt(L.bar, L.barSel) : nullptr;
        if (it && !it->popup) {
          // On a plain command Up and Down are swallowed without effect.
          if (vk == VK_RETURN) Choose(L, L.bar, *it);
        } else {
          OpenBarPopup(L, true);
        }
        return true;
      }
      default:
        return false;
    }
  }
  size_t level = L.popups.size() - 1;
  // A copy, because several keys below close this level or open another.
  Level l = L.popups[level];
  switch (vk) {
    case VK_ESCAPE:
      ClosePopupsFrom(L, level);
      // On the bar, Escape goes back to the bar with its entry still highlighted, and a second
      // Escape ends the loop. Under TrackPopupMenu there is nothing to go back to.
      if (L.popups.empty() && !L.barMode) L.done = true;
      return true;
    case VK_UP:
    case VK_DOWN:
      SelectInPopup(L, level, NextSelectable(l.menu, l.sel, vk == VK_UP ? -1 : 1), false);
      return true;
    case VK_RIGHT: {
      Item* it = ItemAt(l.menu, l.sel);
      // Right opens a submenu if the selected item has an enabled one; otherwise it moves to the
      // next bar entry, from however deep a level.
      if (it && it->popup && Enabled(*it))
        OpenSelectedSubmenu(L, level, true);
      else if (L.barMode)
        MoveOnBar(L, 1);
      return true;
    }
    case VK_LEFT:
      // Left closes one submenu at a time; from the first level it moves along the bar.
      if (level > 0)
        ClosePopupsFrom(L, level);
      else if (L.barMode)
        MoveOnBar(L, -1);
      return true;
    case VK_RETURN:
      if (l.sel >= 0) Activate(L, level, l.sel);
      return true;
    default:
      return false;
  }
}

void OnKeyMessage(Loop& L, const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Any key pressed after Alt cancels the exit. With Alt+F, Alt arms it and F clears it, so
      // releasing Alt leaves the menu open.
      L.exitKey = 0;
      // Keys not handled here become character messages, which come back through the loop to
      // OnMnemonic.
      if (!OnKey(L, (int)m.wParam)) TranslateMessage(&m);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (L.exitKey && (int)m.wParam == L.exitKey) L.done = true;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      OnMnemonic(L, (int)m.wParam);
      break;
    default:
      break;
  }
}

// -- the loop -------------------------------------------------------------------------------------

HWND HookWindow(const Loop& L) { return L.popups.empty() ? L.owner : L.popups.back().wnd; }

void Run(Loop& L) {
  // With the capture on the owner, mouse messages reach this loop wherever the pointer is,
  // including presses outside the menu.
  SetCapture(L.owner);
  while (!L.done) {
    RunModalHooks(HookWindow(L));
    // The hooks can run arbitrary code, so both conditions are tested again before a message is
    // read.
    if (L.done || !IsWindow(L.owner)) break;
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Sent each time the queue runs empty, naming the deepest pop-up or, without one, the owner.
      SendMessage(L.owner, WM_ENTERIDLE, kMsgfMenu, (LPARAM)HandleToWord(HookWindow(L)));
      if (L.done || !IsWindow(L.owner)) break;
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posted again so that the message loop outside this one sees the quit too. Nothing has been
      // chosen, so no command follows.
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
      OnMouse(L, m);
    else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
      OnKeyMessage(L, m);
    else if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
      continue;  // no such messages under the capture; dropped if any were queued before
    else
      DispatchMessage(&m);
    if (!L.done && GetCapture() != L.owner) break;  // someone else took the mouse
  }
  // Every way out of the loop passes here, so no pop-up or highlight outlives it, even when the
  // owner is gone.
  ClosePopupsFrom(L, 0);
  if (L.barSel >= 0) SetHilite(L.bar, L.barSel, false);
  L.barSel = -1;
  if (IsWindow(L.owner)) RepaintBar(L.owner);
  // Left alone when another window has taken the capture.
  if (GetCapture() == L.owner) ReleaseCapture();
}

void Finish(Loop& L) {
  if (!IsWindow(L.owner)) return;
  // Flags 0xFFFF with a null menu tell the owner that the menu has closed.
  SendMessage(L.owner, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
  // The owner can be destroyed while it handles that message.
  if (!L.chosen || !IsWindow(L.owner)) return;
  if (L.systemCommand) {
    POINT pt;
    GetCursorPos(&pt);
    // Posted rather than sent, so the command runs after this call has unwound. WM_SYSCOMMAND
    // carries the cursor position.
    PostMessage(L.owner, WM_SYSCOMMAND, L.command, MAKELONG(pt.x, pt.y));
  } else {
    PostMessage(L.owner, WM_COMMAND, L.command, 0);
  }
}

// Enters the loop on the bar of a top-level window (and its system menu box).
enum class Entry { Mouse, Keyboard, Mnemonic, SystemMenu };

void TrackBar(HWND hwnd, Entry how, int ch, std::optional<int> startEntry) {
  if (g_loop) return;
  // `hwnd` may be a child; the bar and the system menu are those of its top-level window.
  HWND top = TopLevelOf(hwnd);
  Window* w = Win(top);
  if (!w || !IsWindowEnabled(top)) return;
  Loop L;
  L.owner = top;
  L.barMode = true;
  // A stale menu handle counts as no bar.
  L.bar = Get(w->menu) ? w->menu : nullptr;
  L.sys = SystemMenuOf(top);
  if (!L.bar && !L.sys) return;
  // Tested before anything is sent, so an unknown character beeps without the owner seeing
  // WM_INITMENU. A space stands for the system menu and is tested separately.
  if (how == Entry::Mnemonic && ch != ' ') {
    // Nothing happens for a character no bar item has.
    bool found = false;
    if (Menu* m = Get(L.bar))
      for (const Item& it : m->items) found = found || (Selectable(it) && Mnemonic(it.text) == std::tolower(ch));
    if (!found) {
      MessageBeep(0);
      return;
    }
  }
  if (how == Entry::Mnemonic && ch == ' ' && !L.sys) return;
  // Set before WM_INITMENU, so that a handler which tries to start another menu is refused.
  g_loop = &L;
  LayoutOwnerBar(L);
  SendMessage(top, WM_INITMENU, (WPARAM)HandleToWord(L.bar ? L.bar : L.sys), 0);
  if (IsWindow(top)) {
    switch (how) {
      case Entry::Mouse:
        // The press that led here was consumed before the loop began, so it is recorded by hand.
        L.pressed = true;
        if (startEntry) {
          SelectBar(L, *startEntry, true);
          OpenBarPopup(L, false);
        }
        break;
      case Entry::SystemMenu:
        // The command may arrive with the button already released; then a later release outside
        // must not dismiss the menu.
        L.pressed = GetAsyncKeyState(VK_LBUTTON) < 0;
        SelectBar(L, kSysEntry, true);
        OpenBarPopup(L, false);
        break;
      case Entry::Keyboard: {
        std::vector<int> entries = BarEntries(L);
        // The first bar item, or the system menu box of a window without a bar.
        int first = kSysEntry;
        for (int e : entries)
          if (e >= 0) {
            first = e;
            break;
          }
        // Without a usable bar item and without a system menu, nothing is selected.
        if (first != kSysEntry || L.sys) SelectBar(L, first, false);
        break;
      }
      case Entry::Mnemonic:
        if (ch == ' ') {
          SelectBar(L, kSysEntry, false);
          OpenBarPopup(L, true);
        } else {
          OnMnemonic(L, ch);
        }
        break;
    }
    Run(L);
  }
  // Cleared before Finish, so that the owner can start a new menu from the messages sent there.
  g_loop = nullptr;
  Finish(L);
}

// -- the non-client extension ------------------------------------------------------------------------

void NcMouseDown(HWND hwnd, UINT msg, int hit, POINT pt, const std::function<void(HWND, UINT, int, POINT)>& previous) {
  // Hits other than the bar go to the handler that was installed before this one.
  if (hit != HTMENU) {
    if (previous) previous(hwnd, msg, hit, pt);
    return;
  }
  Window* w = Win(hwnd);
  if (!w || (w->style & WS_CHILD) || !Get(w->menu)) return;
  // A throwaway Loop, so that LayoutOwnerBar and HitBar can be used before a loop exists. Its
  // `sys` stays null, so only bar items can be hit.
  Loop probe;
  probe.owner = hwnd;
  probe.barMode = true;
  probe.bar = w->menu;
  LayoutOwnerBar(probe);
  std::optional<int> entry = HitBar(probe, pt);
  if (!entry || *entry == kSysEntry) return;  // the empty part of the bar
  TrackBar(hwnd, Entry::Mouse, 0, entry);
}

void MenuCommand(HWND hwnd, WPARAM cmd, LPARAM lParam) {
  // The low four bits of a system command are reserved for the system and are masked off before
  // the comparison.
  if ((cmd & 0xFFF0) == SC_MOUSEMENU) {
    TrackBar(hwnd, Entry::SystemMenu, 0, std::nullopt);
    return;
  }
  // No character means the menu key alone; otherwise the low byte of lParam is the mnemonic.
  if (lParam == 0) {
    TrackBar(hwnd, Entry::Keyboard, 0, std::nullopt);
    return;
  }
  TrackBar(hwnd, Entry::Mnemonic, (int)(lParam & 0xFF), std::nullopt);
}

bool Install() {
  // The present extension is read, changed and written back, so the members not set here keep
  // their values. The old ncMouseDown is captured for NcMouseDown to pass on to.
  NonClientExtension ext = GetNonClientExtension();
  ext.menuBarHeight = [](HWND hwnd, HMENU hmenu, int width) { return BarHeightForWindowWidth(hwnd, hmenu, width); };
  ext.paintMenuBar = [](HWND hwnd, HMENU hmenu, HDC hdc, const RECT& r) { PaintBar(hwnd, hmenu, hdc, r); };
  auto previous = ext.ncMouseDown;
  ext.ncMouseDown = [previous](HWND hwnd, UINT msg, int hit, POINT pt) { NcMouseDown(hwnd, msg, hit, pt, previous); };
  ext.menuCommand = MenuCommand;
  SetNonClientExtension(ext);
  MenuHooks hooks;
  hooks.loadClassMenu = [](HINSTANCE hinst, LPCSTR name) { return LoadMenu(hinst, name); };
  hooks.destroyMenu = [](HMENU hmenu) { DestroyMenu(hmenu); };
  SetMenuHooks(hooks);
  // Ties the life of a window's system menu copy to that of the window.
  AddDestroyObserver([](HWND hwnd) { ForgetSystemMenu(hwnd); });
  return true;
}

// The initializer does the installing, before main; the value itself is not needed.
[[maybe_unused]] const bool g_installed = Install();

}  // namespace

bool InMenuLoop() { return g_loop != nullptr; }

// -- what tests read --------------------------------------------------------------------------------

MenuLoopState CurrentMenuLoop() {
  MenuLoopState s;
  if (!g_loop) return s;
  s.active = true;
  s.owner = g_loop->owner;
  s.barSelection = g_loop->barSel == kSysEntry ? -2 : g_loop->barSel;
  for (const Level& l : g_loop->popups) s.popups.push_back({l.menu, l.wnd, l.sel});
  return s;
}

std::optional<POINT> MenuItemPoint(HWND popupOrOwner, int pos) {
  // The window class decides how `pos` is read: in the menu stored in a pop-up window, or on the
  // bar of any other window.
  if (Win(popupOrOwner) && Win(popupOrOwner)->cls && Win(popupOrOwner)->cls->name == kPopupClass) {
    Item* it = ItemAt((HMENU)GetWindowLongPtr(popupOrOwner, 0), pos);
    if (!it) return std::nullopt;
    POINT p{(it->rect.left + it->rect.right) / 2, (it->rect.top + it->rect.bottom) / 2};
    ClientToScreen(popupOrOwner, &p);
    return p;
  }
  Window* w = Win(popupOrOwner);
  if (!w || !Get(w->menu)) return std::nullopt;
  Loop probe;
  probe.owner = popupOrOwner;
  probe.bar = w->menu;
  // Refreshes the rectangles first, since this can be called with no menu loop running.
  LayoutOwnerBar(probe);
  if (!ItemAt(w->menu, pos)) return std::nullopt;
  RECT r = BarItemOnScreen(popupOrOwner, pos);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

const char* PopupClassName() { return kPopupClass; }

}  // namespace kv::user::menu

using namespace kv::user;
using namespace kv::user::menu;

BOOL TrackPopupMenu(HMENU hmenu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  if (g_loop || !Get(hmenu) || !IsWindow(hwnd)) return FALSE;
  Loop L;
  L.owner = hwnd;
  L.popupAlign = flags;
  // With a button held at the start, releasing it outside the menu dismisses it, and releasing it
  // over an item can choose that item.
  L.pressed = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
  g_loop = &L;
  SendMessage(hwnd, WM_INITMENU, (WPARAM)HandleToWord(hmenu), 0);
  // The WM_INITMENU handler can destroy the owner, so it is checked before the pop-up opens.
  bool open = IsWindow(hwnd) && OpenPopup(L, hmenu, 0, POINT{x, y}, nullptr);
  if (open) Run(L);
  g_loop = nullptr;
  // Runs even when no pop-up opened, so the owner still gets the closing WM_MENUSELECT after its
  // WM_INITMENU.
  Finish(L);
  // Tells whether the menu was shown, not whether a command was chosen.
  return open ? TRUE : FALSE;
}
