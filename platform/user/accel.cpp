// Accelerator tables: LoadAccelerators (RT_ACCELERATOR resources) and TranslateAccelerator.
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/user/menu_internal.h"
#include "platform/user/wm.h"

namespace kv::user::menu {
namespace {

// Flag bit in an entry's first byte that ends the table. Parse strips it, so it never reaches the
// stored fVirt or the comparison of entries.
constexpr BYTE kLastEntry = 0x80;
// Entries are packed in the resource: one flag byte, then two little-endian words. Accel may be
// padded, so Parse steps by this size and not by sizeof(Accel).
constexpr size_t kEntrySize = 5;

struct Accel {
  BYTE fVirt;
  WORD key;
  WORD cmd;
  bool operator==(const Accel&) const = default;
};

// One loaded table. instance, name and entries together identify it when LoadAccelerators looks
// for a table it can hand out again.
struct AccelTable {
  HINSTANCE instance = nullptr;
  std::string name;  // "#n" for numbers
  std::vector<Accel> entries;
};

kv::HandleTable<AccelTable>& Tables() {
  static auto* t = new kv::HandleTable<AccelTable>(1);
  return *t;
}

// Reads entries until one carries kLastEntry. The bytes 81 70 00 34 12 give fVirt 0x01, key 0x70,
// cmd 0x1234 and end the table. Bytes after the last entry are ignored; data that is empty or runs
// out before a last entry gives nullopt, so no partial table is ever used.
std::optional<std::vector<Accel>> Parse(std::span<const uint8_t> bytes) {
  std::vector<Accel> out;
  for (size_t pos = 0; pos + kEntrySize <= bytes.size(); pos += kEntrySize) {
    const uint8_t* p = bytes.data() + pos;
    out.push_back(Accel{(BYTE)(p[0] & ~kLastEntry), (WORD)(p[1] | (p[2] << 8)), (WORD)(p[3] | (p[4] << 8))});
    if (p[0] & kLastEntry) return out;
  }
  return std::nullopt;  // no last entry inside the resource
}

// Turns both kinds of resource name into one string key: number 5 becomes "#5", the same key as
// the text name "#5".
std::string NameKey(LPCSTR name) {
  return IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name);
}

// An item that is no longer in the menu counts as disabled, so a handler that deletes it also
// stops the command.
bool Disabled(HMENU root, UINT cmd) {
  Found f = FindItem(root, cmd, MF_BYCOMMAND);
  if (!f.menu) return true;
  return (Get(f.menu)->items[(size_t)f.pos].flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

// Sends the command of an accelerator to hwnd, as the platform does.
void Deliver(HWND hwnd, WORD cmd) {
  // The high word 1 tells the receiver that the command came from an accelerator and not from a
  // menu.
  const LPARAM fromAccelerator = MAKELONG(0, 1);
  if (!IsWindowEnabled(hwnd)) return;
  HMENU bar = GetMenu(hwnd);
  Holder holder;
  bool inBar = Get(bar) && FindHolder(bar, cmd, &holder);
  HMENU sys = nullptr;
  bool inSys = false;
  // The system menu is searched only when the bar lacks the command and its top four bits are set,
  // as in 0xF060; 0x1060 is not looked up there.
  if (!inBar && (cmd & 0xF000) == 0xF000 && (sys = SystemMenuOf(hwnd))) inSys = FindHolder(sys, cmd, &holder);
  // A command in no menu has no item state to respect, so it goes out at once, without the capture
  // and iconic checks below.
  if (!inBar && !inSys) {
    SendMessage(hwnd, WM_COMMAND, cmd, fromAccelerator);
    return;
  }
  if (GetCapture()) return;
  if (inBar && IsIconic(hwnd)) return;
  HMENU root = inBar ? bar : sys;
  // The init messages come before the state check so that the program can enable or grey the item
  // first, just as when a user opens the menu.
  SendMessage(hwnd, WM_INITMENU, (WPARAM)HandleToWord(root), 0);
  if (inSys) {
    UpdateSystemMenu(hwnd, sys);
    // The high word 1 marks the popup as the system menu; the bar's popups below send 0 there and
    // their position in the low word.
    SendMessage(hwnd, WM_INITMENUPOPUP, (WPARAM)HandleToWord(sys), MAKELONG(0, 1));
  } else if (holder.parent) {
    SendMessage(hwnd, WM_INITMENUPOPUP, (WPARAM)HandleToWord(holder.popup), MAKELONG((WORD)holder.pos, 0));
  }
  // The handlers may have changed the item (or the window): look again.
  if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd) || Disabled(root, cmd)) return;
  SendMessage(hwnd, inSys ? WM_SYSCOMMAND : WM_COMMAND, cmd, fromAccelerator);
}

}  // namespace
}  // namespace kv::user::menu

using namespace kv::user;
using namespace kv::user::menu;

HACCEL LoadAccelerators(HINSTANCE hinst, LPCSTR name) {
  if (!name) return nullptr;
  HRSRC res = FindResource(hinst, name, RT_ACCELERATOR);
  if (!res) return nullptr;
  DWORD size = SizeofResource(hinst, res);
  HGLOBAL h = LoadResource(hinst, res);
  if (!h) return nullptr;
  const void* p = LockResource(h);
  std::optional<std::vector<Accel>> entries;
  // Parse copies the entries out, so the resource can be unlocked and freed before the result is
  // examined.
  if (p) entries = Parse(std::span<const uint8_t>((const uint8_t*)p, size));
  if (p) GlobalUnlock(h);
  FreeResource(h);
  if (!entries) return nullptr;
  // The same resource loaded again gives the same table, as a loaded resource does.
  std::string key = NameKey(name);
  HACCEL found = nullptr;
  Tables().ForEach([&](uint32_t handle, AccelTable& t) {
    // The entries are compared too: the same instance and name with different contents get a table
    // of their own.
    if (!found && t.instance == hinst && t.name == key && t.entries == *entries) found = WordToHandle<HACCEL>(handle);
  });
  if (found) return found;
  auto t = std::make_unique<AccelTable>();
  t->instance = hinst;
  t->name = key;
  t->entries = std::move(*entries);
  return WordToHandle<HACCEL>(Tables().Insert(std::move(t)));
}

// Returns 1 as soon as an entry matches, even if Deliver then sends nothing because the window or
// item is disabled. The first matching entry wins, so the order in the table matters.
int TranslateAccelerator(HWND hwnd, HACCEL haccel, LPMSG msg) {
  if (!msg || !IsWindow(hwnd)) return 0;
  AccelTable* table = Tables().Get(HandleToWord(haccel));
  if (!table) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool ch = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !ch) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const Accel& a : table->entries) {
    bool wantAlt = (a.fVirt & FALT) != 0;
    if (a.fVirt & FVIRTKEY) {
      if (!key || a.key != (WORD)msg->wParam) continue;
      // Modifiers must match exactly: an entry with FCONTROL alone does not fire while Shift is
      // also down.
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || wantAlt != alt) continue;
    } else {
      // Character entries ignore Shift and Ctrl, because the character code already reflects them;
      // only Alt is compared.
      if (!ch || a.key != (WORD)msg->wParam || wantAlt != alt) continue;
    }
    Deliver(hwnd, a.cmd);
    return 1;
  }
  return 0;
}
