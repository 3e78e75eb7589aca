// The clipboard: an ordered list of formats and their handles, the opener, the owner and the
// registered format names.
#include "platform/user/clipboard.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/hooks.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;

// A null data marks a promised format, which the owner supplies when it is first read.
struct Entry {
  UINT format;
  HANDLE data;
};

// open is separate from opener because the clipboard may be opened with a null window. owner
// outlives CloseClipboard, since promised data may be asked for later.
struct Clipboard {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  std::vector<Entry> entries;
  std::vector<std::string> names;  // format kFirstRegistered + i
  bool observing = false;
};

Clipboard& C() {
  static auto* c = new Clipboard;
  return *c;
}

// Releases a handle in the way its format demands: GDI objects through DeleteObject, the rest
// through GlobalFree. Null promises need nothing.
void FreeData(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP || format == CF_PALETTE || (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST))
    DeleteObject(h);
  else if (format < CF_PRIVATEFIRST || format > CF_PRIVATELAST)
    GlobalFree(h);
  // Private formats (CF_PRIVATEFIRST..LAST) are the owner's to free on WM_DESTROYCLIPBOARD.
}

// A window that goes away stops being the opener or the owner; promised data it never gave is
// dropped.
void Observe() {
  // Registers the observer once, however often the clipboard is opened.
  if (C().observing) return;
  C().observing = true;
  kv::user::AddDestroyObserver([](HWND hwnd) {
    Clipboard& c = C();
    if (c.open && c.opener == hwnd) c.opener = nullptr;
    if (c.owner == hwnd) {
      c.owner = nullptr;
      // Only unfulfilled promises go, as nobody is left to render them; real data stays readable
      // after its owner is gone.
      std::erase_if(c.entries, [](const Entry& e) { return e.data == nullptr; });
    }
  });
}

// The pointer goes into the vector, so it is valid only until entries change; look the format up
// again after sending a message.
Entry* Find(UINT format) {
  for (Entry& e : C().entries)
    if (e.format == format) return &e;
  return nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
  Clipboard& c = C();
  Observe();
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  // Opening again from the same window succeeds but is not counted: one CloseClipboard closes it.
  if (c.open) return c.opener == hwnd ? TRUE : FALSE;
  c.open = true;
  c.opener = hwnd;
  return TRUE;
}

BOOL CloseClipboard(void) {
  Clipboard& c = C();
  if (!c.open) return FALSE;
  c.open = false;
  c.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  Clipboard& c = C();
  if (!c.open) return FALSE;
  HWND previous = c.owner;
  // Sent before the data is freed, so the owner can still reach and release its private formats.
  if (previous && IsWindow(previous)) SendMessage(previous, WM_DESTROYCLIPBOARD, 0, 0);
  std::vector<Entry> old;
  // The list is emptied before the handles are freed, so no entry ever refers to a freed handle.
  old.swap(c.entries);
  for (const Entry& e : old) FreeData(e.format, e.data);
  c.owner = c.opener;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = C();
  // The owner may also answer WM_RENDERFORMAT while a reader has the clipboard open.
  if (!c.open || format == 0) return nullptr;
  if (Entry* e = Find(format)) {
    // Setting the same handle again must not free it. A replaced format keeps its place in the
    // enumeration order.
    if (e->data != data) FreeData(format, e->data);
    e->data = data;
  } else {
    c.entries.push_back(Entry{format, data});
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = C();
  if (!c.open) return nullptr;
  Entry* e = Find(format);
  if (!e) return nullptr;
  if (!e->data && c.owner && IsWindow(c.owner)) {
    SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
    // The owner's answer may have changed the list through SetClipboardData, so the old pointer
    // cannot be used. If the owner gave nothing, the result is null.
    e = Find(format);
  }
  return e ? e->data : nullptr;
}

// True for promised formats too, without asking the owner to render, and it works while the
// clipboard is closed.
BOOL IsClipboardFormatAvailable(UINT format) { return Find(format) != nullptr; }

int CountClipboardFormats(void) { return (int)C().entries.size(); }

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = C();
  if (!c.open) return 0;
  if (format == 0) return c.entries.empty() ? 0 : c.entries.front().format;
  // With formats 1 and 8 stored, 0 gives 1, 1 gives 8 and 8 gives 0. An unknown format also gives
  // 0. Writing i + 1 < size avoids an underflow when the list is empty.
  for (size_t i = 0; i + 1 < c.entries.size(); ++i)
    if (c.entries[i].format == format) return c.entries[i + 1].format;
  return 0;
}

UINT RegisterClipboardFormat(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name) || !*name) return 0;
  auto& names = C().names;
  for (size_t i = 0; i < names.size(); ++i)
    if (strcasecmp(names[i].c_str(), name) == 0) return kFirstRegistered + (UINT)i;
  // Keeps the numbers within 16 bits: the last one given out is 0xFFFE. Names are never removed,
  // so a number stays valid for the life of the process.
  if (names.size() >= 0x3FFF) return 0;
  names.emplace_back(name);
  return kFirstRegistered + (UINT)(names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR name, int cchMax) {
  auto& names = C().names;
  if (!name || cchMax <= 0 || format < kFirstRegistered || format - kFirstRegistered >= names.size()) return 0;
  const std::string& s = names[format - kFirstRegistered];
  // Cuts the name to leave room for the terminator; the length returned does not include it.
  int n = std::min((int)s.size(), cchMax - 1);
  memcpy(name, s.data(), n);
  name[n] = 0;
  return n;
}

HWND GetClipboardOwner(void) { return C().owner; }

// Null means either that the clipboard is closed or that it is open without a window.
HWND GetOpenClipboardWindow(void) { return C().open ? C().opener : nullptr; }
