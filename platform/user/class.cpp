// Window classes: registration, lookup by name or atom, class words and longs.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/user/hooks.h"
#include "platform/user/wm.h"

namespace kv::user {

// Ignores case. b must be a real string, so callers rule out null and atoms first.
static bool SameName(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

// Finds a class by name or by an atom passed in the pointer. The three passes set the precedence:
// a module's own "Button" hides the built-in one for that module only. The caller gets a shared
// pointer, so the class outlives its removal from the list.
std::shared_ptr<WndClass> FindClass(LPCSTR name, HINSTANCE hInstance) {
  RegisterSystemClasses();  // the controls' and the dialog's classes
  if (!name) return nullptr;
  auto& classes = Wm().classes;
  auto matches = [&](const std::shared_ptr<WndClass>& c) {
    if (!c->registered) return false;
    if (IS_INTRESOURCE(name)) return c->atom == (ATOM)(uintptr_t)name;
    return SameName(c->name, name);
  };
  // The module's own classes, then global classes, then the built-in ones.
  for (auto& c : classes)
    if (matches(c) && !c->system && !(c->style & CS_GLOBALCLASS) && c->hInstance == hInstance) return c;
  for (auto& c : classes)
    if (matches(c) && !c->system && (c->style & CS_GLOBALCLASS)) return c;
  for (auto& c : classes)
    if (matches(c) && c->system) return c;
  return nullptr;
}

// Removes a module's classes, global ones included, even if windows still use them, unlike
// UnregisterClass. Those windows hold shared pointers, so their class data stays alive. The flag
// is cleared first, which also tells such holders that the class is no longer registered.
void UnregisterModuleClasses(HINSTANCE hInstance) {
  auto& classes = Wm().classes;
  for (auto& c : classes)
    if (!c->system && c->hInstance == hInstance) c->registered = false;
  std::erase_if(classes, [](const std::shared_ptr<WndClass>& c) { return !c->registered; });
}

// Gives null for an unknown window and for one without a class, so the accessors below may
// dereference cls after this one test.
static Window* ClassWindow(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && w->cls ? w : nullptr;
}

// Checks that size bytes at offset fit. With 8 extra bytes, offset 4 and size 4 pass (8 <= 8),
// while offset 5 fails (9 > 8). The sign is tested first because a negative offset would turn into
// a huge size_t.
static bool ExtraRange(const std::vector<BYTE>& extra, int offset, int size) {
  return offset >= 0 && (size_t)offset + size <= extra.size();
}

}  // namespace kv::user

using namespace kv::user;

ATOM RegisterClass(const WNDCLASS* wc) {
  // The name must be a non-empty string; an atom is accepted for lookup but not for registration.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 * 1024 || wc->cbWndExtra > 40 * 1024) return 0;
  WmState& wm = Wm();
  for (auto& c : wm.classes) {
    // Built-in classes are skipped, so a module may register its own class under a built-in name.
    if (!c->registered || c->system || !SameName(c->name, wc->lpszClassName)) continue;
    // A module cannot register a name twice, nor hide a global class.
    if (c->hInstance == wc->hInstance || (c->style & CS_GLOBALCLASS)) return 0;
    // A new global class may not share a name with any module's class either. Two modules can
    // therefore both have "View" only while both classes are local.
    if (wc->style & CS_GLOBALCLASS) return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->atom = wm.nextAtom++;
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cbClsExtra = wc->cbClsExtra;
  c->cbWndExtra = wc->cbWndExtra;
  c->hInstance = wc->hInstance;
  c->hIcon = wc->hIcon;
  c->hCursor = wc->hCursor;
  c->hbrBackground = wc->hbrBackground;
  // A text name is copied because the caller's buffer may not last, and menuName then points into
  // the copy. The two must change together. A numeric id has no text and is stored as it is.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menuNameText = wc->lpszMenuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc->lpszMenuName;
  }
  c->extra.assign(wc->cbClsExtra, 0);
  wm.classes.push_back(c);
  return c->atom;
}

// Removes a class found by FindClass, so built-in classes are refused and a global class can be
// removed by any module. Returns FALSE while a window still uses the class.
BOOL UnregisterClass(LPCSTR name, HINSTANCE hInstance) {
  auto c = FindClass(name, hInstance);
  if (!c || c->system) return FALSE;
  if (!(c->style & CS_GLOBALCLASS) && c->hInstance != hInstance) return FALSE;
  bool used = false;
  // Compares the class object and not its name, so windows of another module's class with the same
  // name do not block the removal.
  Wm().windows.ForEach([&](uint32_t, Window& w) { used = used || w.cls == c; });
  if (used) return FALSE;
  // Lets anyone still holding the shared pointer see that the class is gone.
  c->registered = false;
  std::erase(Wm().classes, c);
  return TRUE;
}

// The menu and class names returned point into the class itself, so the caller must not free them
// or use them after the class is gone.
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR name, WNDCLASS* wc) {
  auto c = FindClass(name, hInstance);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->cbClsExtra;
  wc->cbWndExtra = c->cbWndExtra;
  wc->hInstance = c->hInstance;
  wc->hIcon = c->hIcon;
  wc->hCursor = c->hCursor;
  wc->hbrBackground = c->hbrBackground;
  wc->lpszMenuName = c->menuName;
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int cch) {
  Window* w = ClassWindow(hwnd);
  if (!w || !buf || cch <= 0) return 0;
  // Leaves room for the terminator: "Button" with cch 4 gives "But" and returns 3.
  int n = (int)std::min<size_t>(w->cls->name.size(), cch - 1);
  memcpy(buf, w->cls->name.data(), n);
  buf[n] = 0;
  return n;
}

// The widest of three readers. What it does not handle goes to GetClassLong, and from there to
// GetClassWord, so a negative index is resolved by the narrowest function that knows it.
LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  if (index >= 0) {
    if (ExtraRange(c.extra, index, sizeof(LONG_PTR))) {
      LONG_PTR v;
      // Copied bytewise because the offset need not be aligned for a pointer.
      memcpy(&v, &c.extra[index], sizeof v);
      return v;
    }
    // A slot too short for a pointer but long enough for four bytes is read as a LONG: on a 64-bit
    // build, a class with 4 extra bytes still answers at offset 0.
    if (ExtraRange(c.extra, index, 4)) return GetClassLong(hwnd, index);
    return 0;
  }
  // The procedure and the menu name must be answered here, since the narrower readers cannot carry
  // a pointer and return 0 for them.
  switch (index) {
    case GCL_WNDPROC:
      return (LONG_PTR)c.proc;
    case GCL_MENUNAME:
      return (LONG_PTR)c.menuName;
    default:
      return GetClassLong(hwnd, index);
  }
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  // Read before anything is written, because the setter returns the previous value.
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  if (index >= 0) {
    if (ExtraRange(c.extra, index, sizeof(LONG_PTR))) {
      memcpy(&c.extra[index], &value, sizeof value);
      return old;
    }
    // Reached when a whole pointer does not fit; the value is cut to 32 bits, and SetClassLong
    // checks the range again.
    return SetClassLong(hwnd, index, (LONG)value);
  }
  switch (index) {
    case GCL_WNDPROC:
      c.proc = (WNDPROC)value;
      return old;
    case GCL_MENUNAME:
      if (value && !IS_INTRESOURCE((LPCSTR)value)) {
        // The text is copied first and the pointer taken afterwards, since the assignment may move
        // the string's storage.
        c.menuNameText = (LPCSTR)value;
        c.menuName = c.menuNameText.c_str();
      } else {
        c.menuName = (LPCSTR)value;
      }
      return old;
    default:
      return SetClassLong(hwnd, index, (LONG)value);
  }
}

// Reads a 16-bit value from the extra bytes or a class field. Handles are returned in their word
// form, which SetClassWord turns back with WordToHandle.
WORD GetClassWord(HWND hwnd, int index) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  if (index >= 0) {
    if (!ExtraRange(c.extra, index, 2)) return 0;
    WORD v;
    memcpy(&v, &c.extra[index], 2);
    return v;
  }
  switch (index) {
    case GCW_HBRBACKGROUND:
      return HandleToWord(c.hbrBackground);
    case GCW_HCURSOR:
      return HandleToWord(c.hCursor);
    case GCW_HICON:
      return HandleToWord(c.hIcon);
    case GCW_HMODULE:
      return HandleToWord(c.hInstance);
    case GCW_CBWNDEXTRA:
      return (WORD)c.cbWndExtra;
    case GCW_CBCLSEXTRA:
      return (WORD)c.cbClsExtra;
    case GCW_STYLE:
      return (WORD)c.style;
    case GCW_ATOM:
      return c.atom;
    default:
      return 0;
  }
}

// Returns the previous word, or 0 with nothing changed when the index is out of range or not
// settable. The atom, the module and the two extra sizes can be read but not set here.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  WORD old = GetClassWord(hwnd, index);
  if (index >= 0) {
    if (!ExtraRange(c.extra, index, 2)) return 0;
    memcpy(&c.extra[index], &value, 2);
    return old;
  }
  switch (index) {
    case GCW_HBRBACKGROUND:
      c.hbrBackground = WordToHandle<HBRUSH>(value);
      break;
    case GCW_HCURSOR:
      c.hCursor = WordToHandle<HCURSOR>(value);
      break;
    case GCW_HICON:
      c.hIcon = WordToHandle<HICON>(value);
      break;
    case GCW_STYLE:
      c.style = value;
      break;
    default:
      return 0;
  }
  return old;
}

// Non-negative indexes read four extra bytes; the other negative ones come from GetClassWord, so
// their upper 16 bits are 0.
LONG GetClassLong(HWND hwnd, int index) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  if (index >= 0) {
    if (!ExtraRange(c.extra, index, 4)) return 0;
    LONG v;
    memcpy(&v, &c.extra[index], 4);
    return v;
  }
  if (index == GCL_WNDPROC || index == GCL_MENUNAME) return 0;  // pointers: GetClassLongPtr
  return GetClassWord(hwnd, index);
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = ClassWindow(hwnd);
  if (!w) return 0;
  WndClass& c = *w->cls;
  if (index >= 0) {
    if (!ExtraRange(c.extra, index, 4)) return 0;
    LONG old;
    // The old bytes are saved before the overwrite, for the return value.
    memcpy(&old, &c.extra[index], 4);
    memcpy(&c.extra[index], &value, 4);
    return old;
  }
  if (index == GCL_WNDPROC || index == GCL_MENUNAME) return 0;
  // Class fields take only the low word: 0x12345 is stored as 0x2345.
  return SetClassWord(hwnd, index, (WORD)value);
}
