// File drops: the presenter's drops become WM_DROPFILES with an HDROP block.
//
// HDROP layout (global memory): u32 magic, u32 file count, i32 x, i32 y (client coordinates of
// the target), u32 in-client flag, then the names, each ending in a NUL.
#include "platform/user/dragdrop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/user/hooks.h"

namespace {

constexpr uint32_t kMagic = 0x504F5244;  // "DROP"
constexpr size_t kHeader = 20;

struct Header {
  uint32_t magic;
  uint32_t count;
  int32_t x;
  int32_t y;
  uint32_t inClient;
};

// The window that takes a drop at a point: the one under it, or its nearest ancestor that
// accepts files.
HWND Target(HWND under) {
  for (HWND h = under; h; h = GetParent(h))
    if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return h;
  return nullptr;
}

void Drop(HWND under, POINT screen, const std::vector<std::string>& paths) {
  HWND target = Target(under);
  if (!target || paths.empty()) return;
  size_t size = kHeader;
  for (const std::string& p : paths) size += p.size() + 1;
  if (size > 0x7FFFFFFF) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
  auto* p = h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return;
  }
  POINT pt = screen;
  ScreenToClient(target, &pt);
  RECT client;
  GetClientRect(target, &client);
  Header hd{kMagic, (uint32_t)paths.size(), (int32_t)pt.x, (int32_t)pt.y,
            pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom ? 1u : 0u};
  memcpy(p, &hd, sizeof hd);
  size_t at = kHeader;
  for (const std::string& name : paths) {
    memcpy(p + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
  }
  GlobalUnlock(h);
  if (!PostMessage(target, WM_DROPFILES, (WPARAM)h, 0)) GlobalFree(h);
}

// The header of a drop block, or false when h is not one.
bool Read(HDROP h, Header* hd, std::vector<std::string>* names) {
  if (!h) return false;
  DWORD size = GlobalSize(h);
  if (size < kHeader) return false;
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  if (!p) return false;
  memcpy(hd, p, sizeof *hd);
  bool ok = hd->magic == kMagic;
  if (ok && names) {
    size_t at = kHeader;
    for (uint32_t i = 0; i < hd->count && at < size; ++i) {
      size_t n = strnlen(reinterpret_cast<const char*>(p + at), size - at);
      names->emplace_back(reinterpret_cast<const char*>(p + at), n);
      at += n + 1;
    }
  }
  GlobalUnlock(h);
  return ok;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
  // The presenter's drops come through the window manager's one drop hook.
  if (accept) kv::user::SetDropFilesHook(Drop);
}

UINT DragQueryFile(HDROP h, UINT index, LPSTR buf, UINT cb) {
  Header hd{};
  std::vector<std::string> names;
  if (!Read(h, &hd, &names)) return 0;
  if (index == 0xFFFF || index == 0xFFFFFFFFu) return (UINT)names.size();
  if (index >= names.size()) return 0;
  const std::string& name = names[index];
  if (!buf) return (UINT)name.size();
  if (cb == 0) return 0;
  size_t n = std::min<size_t>(name.size(), cb - 1);
  memcpy(buf, name.data(), n);
  buf[n] = 0;
  return (UINT)n;
}

BOOL DragQueryPoint(HDROP h, LPPOINT pt) {
  Header hd{};
  if (!Read(h, &hd, nullptr)) return FALSE;
  if (pt) *pt = POINT{hd.x, hd.y};
  return hd.inClient ? TRUE : FALSE;
}

void DragFinish(HDROP h) {
  Header hd{};
  if (Read(h, &hd, nullptr)) GlobalFree(h);
}
