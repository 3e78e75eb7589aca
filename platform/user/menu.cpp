// Menu objects: creation and destruction, items by command or by position, their states and
// texts, and the system menu of a window.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace kv::user::menu {
namespace {

// Pop-ups hold pop-ups; a search goes no deeper than this.
constexpr int kMaxDepth = 64;

// Tells whether target is root itself or sits anywhere below it. MakeItem uses it to refuse
// cycles, which the recursive searches rely on not meeting.
bool Contains(HMENU root, HMENU target, int depth = 0) {
  if (root == target) return true;
  Menu* m = Get(root);
  if (!m || depth > kMaxDepth) return false;
  for (const Item& it : m->items)
    if (it.popup && Contains(it.popup, target, depth + 1)) return true;
  return false;
}

// Depth first in item order, so the first match wins. Pop-up items are searched but never match
// themselves, because their id is not compared.
Found FindByCommand(HMENU hmenu, UINT id, int depth) {
  Menu* m = Get(hmenu);
  if (!m || depth > kMaxDepth) return {};
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (it.popup) {
      Found f = FindByCommand(it.popup, id, depth + 1);
      if (f.menu) return f;
    } else if (it.id == id) {
      return {hmenu, (int)i};
    }
  }
  return {};
}

// Builds an item from the arguments of AppendMenu, InsertMenu and ModifyMenu; false when a pop-up
// handle is bad or would make the menu hold itself.
bool MakeItem(HMENU owner, UINT flags, UINT_PTR idNew, LPCSTR newItem, Item* out) {
  Item it;
  // MF_HILITE has the same value as MF_CHANGE, 0x0080, so it is removed; a caller passing
  // MF_CHANGE would otherwise risk a highlighted item.
  it.flags = flags & kStateBits & ~MF_HILITE;
  if (flags & MF_POPUP) {
    HMENU popup = WordToHandle<HMENU>(idNew);
    // If the owner is found within the pop-up, adding it would close a loop. Appending a menu to
    // itself is caught too, as Contains accepts the root.
    if (!Get(popup) || Contains(popup, owner)) return false;
    it.popup = popup;
  } else {
    // Command ids are 16 bits wide: 0x12345 is stored as 0x2345, and the searches mask their
    // argument the same way.
    it.id = (UINT)(idNew & 0xFFFF);
  }
  if (flags & MF_SEPARATOR) {
    // A separator keeps no state except its column breaks, and it drops the pop-up even when
    // MF_POPUP was given.
    it.flags = MF_SEPARATOR | (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK));
    it.popup = nullptr;
  } else if (flags & (MF_BITMAP | MF_OWNERDRAW)) {
    it.data = (UINT_PTR)newItem;
  } else if (newItem) {
    it.text = newItem;
  }
  *out = std::move(it);
  return true;
}

std::map<HWND, HMENU>& SystemMenus() {
  static auto* m = new std::map<HWND, HMENU>;
  return *m;
}

void DestroyTree(HMENU h, int depth) {
  if (depth > kMaxDepth) return;
  // Removing the menu from the table takes ownership, and it happens before the walk. A pop-up
  // held in two places is therefore destroyed once, and the second visit finds nothing.
  std::unique_ptr<Menu> m = Menus().Remove(HandleToWord(h));
  if (!m) return;
  for (const Item& it : m->items)
    if (it.popup) DestroyTree(it.popup, depth + 1);
}

}  // namespace

kv::HandleTable<Menu>& Menus() {
  static auto* table = new kv::HandleTable<Menu>(1);
  return *table;
}

// The table keeps ownership, so the pointer must not be used after the menu is destroyed.
Menu* Get(HMENU h) { return h ? Menus().Get(HandleToWord(h)) : nullptr; }

HMENU NewMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  return WordToHandle<HMENU>(Menus().Insert(std::move(m)));
}

// A position refers to this menu alone, while a command is searched in the pop-ups too. The
// returned menu may thus differ from hmenu, and callers must index into that one; a null menu
// means not found.
Found FindItem(HMENU hmenu, UINT idItem, UINT flags) {
  Menu* m = Get(hmenu);
  if (!m) return {};
  if (flags & MF_BYPOSITION) {
    if (idItem >= m->items.size()) return {};
    return {hmenu, (int)idItem};
  }
  return FindByCommand(hmenu, idItem & 0xFFFF, 0);
}

// Reports the menu that directly holds the command, plus that menu's parent and position there.
// For an item in the first pop-up of a bar the result is the pop-up, the bar and 0. On failure out
// is left untouched.
bool FindHolder(HMENU root, UINT id, Holder* out) {
  // Breadth of the tree is small; a depth-first walk that remembers the parent.
  struct Walker {
    UINT id;
    Holder* out;
    bool Walk(HMENU parent, int posInParent, HMENU menu, int depth) {
      Menu* m = Get(menu);
      if (!m || depth > kMaxDepth) return false;
      for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if (it.popup) {
          if (Walk(menu, (int)i, it.popup, depth + 1)) return true;
        } else if (it.id == id) {
          *out = {menu, parent, posInParent};
          return true;
        }
      }
      return false;
    }
  };
  Walker w{id & 0xFFFF, out};
  // The root has no parent, so an item found directly in it reports a null parent and position -1.
  return w.Walk(nullptr, -1, root, 0);
}

// Drops the mnemonic markers and turns a doubled one into a literal: "&Save && E&xit" becomes
// "Save & Exit".
std::string DisplayText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

// Without a tab, find gives npos and substr returns the whole text.
std::string LabelPart(const std::string& text) { return text.substr(0, text.find('\t')); }

std::string AcceleratorPart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

int Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Steps over both characters of "&&", so the second is not taken for a marker: "A && &B"
      // yields 'b'.
      ++i;
      continue;
    }
    return std::tolower((unsigned char)text[i + 1]);
  }
  return 0;
}

// Builds the menu on first request and caches it by window. The style is checked before the cache,
// so a window that has lost WS_SYSMENU gets null even if a copy exists.
HMENU SystemMenuOf(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  auto& sys = SystemMenus();
  if (auto it = sys.find(hwnd); it != sys.end()) {
    // The cached handle can be stale if the menu was destroyed by another path, for example as a
    // pop-up of some other menu; the entry is then replaced.
    if (Get(it->second)) return it->second;
    sys.erase(it);
  }
  HMENU h = NewMenu(true);
  if (!h) return nullptr;
  Menu* m = Get(h);
  m->system = true;
  // Lets DestroyMenu find the cache entry from the menu itself.
  m->systemOwner = hwnd;
  struct Entry {
    UINT id;
    const char* text;
  };
  static const Entry kItems[] = {{SC_RESTORE, "&Restore"},    {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
                                 {SC_MINIMIZE, "Mi&nimize"},  {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
                                 {SC_CLOSE, "&Close\tAlt+F4"}};
  for (const Entry& e : kItems) {
    Item it;
    if (e.text) {
      it.id = e.id;
      it.text = e.text;
    } else {
      it.flags = MF_SEPARATOR;
    }
    m->items.push_back(std::move(it));
  }
  sys[hwnd] = h;
  return h;
}

// Grays the items that do not fit the window's current state. For a maximized window Restore is
// enabled while Move, Size and Maximize are grayed. Items the program has deleted are passed over,
// as EnableMenuItem just returns -1.
void UpdateSystemMenu(HWND hwnd, HMENU sys) {
  Window* w = Win(hwnd);
  if (!w) return;
  bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
  auto set = [&](UINT id, bool enabled) { EnableMenuItem(sys, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, iconic || zoomed);
  set(SC_MOVE, !zoomed);
  set(SC_SIZE, (w->style & WS_THICKFRAME) && !iconic && !zoomed);
  set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !iconic);
  set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !zoomed);
}

void ForgetSystemMenu(HWND hwnd) {
  auto& sys = SystemMenus();
  if (auto it = sys.find(hwnd); it != sys.end()) {
    DestroyTree(it->second, 0);
    sys.erase(it);
  }
}

}  // namespace kv::user::menu

using namespace kv::user;
using namespace kv::user::menu;

HMENU CreateMenu(void) { return NewMenu(false); }

HMENU CreatePopupMenu(void) { return NewMenu(true); }

BOOL DestroyMenu(HMENU hmenu) {
  Menu* m = Get(hmenu);
  if (!m) return FALSE;
  // A system menu goes through ForgetSystemMenu, so its cache entry disappears together with the
  // menu.
  if (m->system && m->systemOwner) {
    ForgetSystemMenu(m->systemOwner);
    return TRUE;
  }
  DestroyTree(hmenu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU hmenu) { return Get(hmenu) != nullptr; }

BOOL AppendMenu(HMENU hmenu, UINT flags, UINT_PTR idNew, LPCSTR newItem) {
  Menu* m = Get(hmenu);
  Item it;
  if (!m || !MakeItem(hmenu, flags, idNew, newItem, &it)) return FALSE;
  m->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU hmenu, UINT idItem, UINT flags, UINT_PTR idNew, LPCSTR newItem) {
  Menu* m = Get(hmenu);
  if (!m) return FALSE;
  HMENU into = hmenu;
  size_t pos = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end becomes an append: 10 in a menu of 3 items gives 3.
    pos = std::min<size_t>(idItem, m->items.size());
  } else {
    Found f = FindItem(hmenu, idItem, MF_BYCOMMAND);
    // An unknown command fails; nothing is appended instead.
    if (!f.menu) return FALSE;
    into = f.menu;
    pos = (size_t)f.pos;
  }
  Item it;
  // The owner for the cycle check is the menu that receives the item, which may be a nested pop-up
  // and not hmenu.
  if (!MakeItem(into, flags & ~MF_BYPOSITION, idNew, newItem, &it)) return FALSE;
  Menu* target = Get(into);
  target->items.insert(target->items.begin() + (ptrdiff_t)pos, std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU hmenu, UINT idItem, UINT flags, UINT_PTR idNew, LPCSTR newItem) {
  Found f = FindItem(hmenu, idItem, flags);
  if (!f.menu) return FALSE;
  Item it;
  if (!MakeItem(f.menu, flags & ~MF_BYPOSITION, idNew, newItem, &it)) return FALSE;
  Menu* m = Get(f.menu);
  HMENU old = m->items[(size_t)f.pos].popup;
  m->items[(size_t)f.pos] = std::move(it);
  // The old pop-up is destroyed unless the new item holds the same one, as when only the text of a
  // pop-up item is changed. This runs after the replacement, so the menu no longer refers to it.
  if (old && old != m->items[(size_t)f.pos].popup) DestroyTree(old, 0);
  return TRUE;
}

static BOOL TakeOut(HMENU hmenu, UINT idItem, UINT flags, bool destroyPopup) {
  Found f = FindItem(hmenu, idItem, flags);
  if (!f.menu) return FALSE;
  Menu* m = Get(f.menu);
  // Copied out first, since erasing the item would lose the handle. When destroyPopup is false the
  // pop-up lives on, and the caller has to destroy it or attach it elsewhere.
  HMENU popup = m->items[(size_t)f.pos].popup;
  m->items.erase(m->items.begin() + f.pos);
  if (destroyPopup && popup) DestroyTree(popup, 0);
  return TRUE;
}

BOOL DeleteMenu(HMENU hmenu, UINT idItem, UINT flags) { return TakeOut(hmenu, idItem, flags, true); }

BOOL RemoveMenu(HMENU hmenu, UINT idItem, UINT flags) { return TakeOut(hmenu, idItem, flags, false); }

int EnableMenuItem(HMENU hmenu, UINT idItem, UINT enable) {
  // The one argument carries both the new state and the lookup mode, so MF_BYPOSITION is read from
  // it here.
  Found f = FindItem(hmenu, idItem, enable);
  if (!f.menu) return -1;
  Item& it = Get(f.menu)->items[(size_t)f.pos];
  int previous = (int)(it.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so MF_ENABLED, being 0, clears them. Enabling a grayed item
  // returns 1, its earlier state.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

int CheckMenuItem(HMENU hmenu, UINT idItem, UINT check) {
  Found f = FindItem(hmenu, idItem, check);
  if (!f.menu) return -1;
  Item& it = Get(f.menu)->items[(size_t)f.pos];
  int previous = (int)(it.flags & MF_CHECKED);
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

HMENU GetSubMenu(HMENU hmenu, int pos) {
  Menu* m = Get(hmenu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return nullptr;
  HMENU popup = m->items[(size_t)pos].popup;
  // A pop-up destroyed on its own leaves a stale handle in the item; it is reported as null.
  return Get(popup) ? popup : nullptr;
}

int GetMenuItemCount(HMENU hmenu) {
  Menu* m = Get(hmenu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU hmenu, int pos) {
  Menu* m = Get(hmenu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return 0xFFFFFFFF;
  const Item& it = m->items[(size_t)pos];
  return it.popup ? 0xFFFFFFFF : it.id;
}

UINT GetMenuState(HMENU hmenu, UINT idItem, UINT flags) {
  Found f = FindItem(hmenu, idItem, flags);
  if (!f.menu) return 0xFFFFFFFF;
  const Item& it = Get(f.menu)->items[(size_t)f.pos];
  if (it.popup) {
    Menu* sub = Get(it.popup);
    // Capped so that the count fits in one byte. Three items with a flag byte of 0x01 give 0x0301.
    UINT count = sub ? (UINT)std::min<size_t>(sub->items.size(), 0xFF) : 0;
    return (count << 8) | (it.flags & 0xFF);
  }
  return it.flags & kStateBits;
}

int GetMenuString(HMENU hmenu, UINT idItem, LPSTR buf, int cchMax, UINT flags) {
  if (!buf || cchMax <= 0) return 0;
  // Terminated before the lookup, so each later failure leaves an empty string.
  buf[0] = 0;
  Found f = FindItem(hmenu, idItem, flags);
  if (!f.menu) return 0;
  const Item& it = Get(f.menu)->items[(size_t)f.pos];
  if (it.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) return 0;
  // One place is kept for the NUL: with cchMax 5, "&Open" is copied as "&Ope" and 4 is returned.
  // Markers and the accelerator part are copied as stored.
  size_t n = std::min(it.text.size(), (size_t)cchMax - 1);
  memcpy(buf, it.text.data(), n);
  buf[n] = 0;
  return (int)n;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (revert) {
    // The program's changes go with the copy; the next call without revert builds the default
    // items again.
    ForgetSystemMenu(hwnd);
    return nullptr;
  }
  return SystemMenuOf(hwnd);
}
