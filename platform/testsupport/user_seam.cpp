/*
 * Drives the window manager from a test and records what its windows receive. A recorder window's
 * procedure logs each message through MessageLog::Record, then lets the test's handler or
 * DefWindowProc answer; Compare later walks that log against an expected table. The procedure
 * finds its log and handler in a map keyed by window handle, filled on the first message from the
 * entry CreateRecorder leaves in Pending(). The finders share one depth-first walk of the window
 * tree.
 */
#include "platform/testsupport/user_seam.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace kv::test {

int PumpMessages(int limit) {
  int n = 0;
  MSG m;
  while (n < limit && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    // Looking without removing first is what leaves WM_QUIT in the queue for an outer loop to
    // find. The limit ends the pump when handlers keep posting new messages.
    if (m.message == WM_QUIT) break;
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&m);
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

void SetModalHook(std::function<void(HWND)> hook) { kv::user::SetModalHook(std::move(hook)); }
void SetYieldHook(std::function<void()> hook) { kv::user::SetYieldHook(std::move(hook)); }

// Resetting at the start as well gives the test a clean state even when an earlier one left
// windows behind.
ScopedWindowManager::ScopedWindowManager() { kv::user::ResetWindowManager(); }
ScopedWindowManager::~ScopedWindowManager() {
  kv::user::ResetWindowManager();
  kv::user::SetModalHook(nullptr);
  kv::user::SetYieldHook(nullptr);
  kv::user::SetCursorObserver(nullptr);
  kv::user::SetDropFilesHook(nullptr);
}

// Appends a window before descending into its children, and takes siblings in GW_HWNDNEXT order,
// so the first hit of a finder is the topmost match. `h` itself is not included.
static void Collect(HWND h, std::vector<HWND>& out) {
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    Collect(c, out);
  }
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  Collect(GetDesktopWindow(), out);
  return out;
}

// Collects the whole list before a finder tests any window; a null root means the desktop.
static std::vector<HWND> Below(HWND root) {
  std::vector<HWND> out;
  Collect(root ? root : GetDesktopWindow(), out);
  return out;
}

// Class names compare without regard to case, as Windows treats them. A window whose class name
// can't be read is skipped.
HWND FindWindowByClass(const char* className, HWND root) {
  char buf[256];
  for (HWND h : Below(root))
    if (GetClassName(h, buf, sizeof buf) && strcasecmp(buf, className) == 0) return h;
  return nullptr;
}

HWND FindWindowByText(const char* text, HWND root) {
  for (HWND h : Below(root)) {
    int n = GetWindowTextLength(h);
    // One character more than the length leaves room for the terminator GetWindowText writes; the
    // resize below drops it again, or the comparison would fail. The text must match whole and in
    // case.
    std::string s(n + 1, '\0');
    GetWindowText(h, s.data(), n + 1);
    s.resize(n);
    if (s == text) return h;
  }
  return nullptr;
}

HWND FindWindowById(HWND parent, int id) {
  // The style test matters because in a window without WS_CHILD the id slot holds a menu handle,
  // which could equal `id` by chance.
  for (HWND h : Below(parent))
    if ((GetWindowLong(h, GWL_STYLE) & WS_CHILD) && GetDlgCtrlID(h) == id) return h;
  return nullptr;
}

kv::user::CaretInfo CaretState() { return kv::user::GetCaretInfo(); }
HCURSOR CurrentCursor() { return kv::user::CurrentCursor(); }
int StockCursorId(HCURSOR cursor) { return kv::user::StockCursorId(cursor); }

// -- message names --------------------------------------------------------------------------------

std::string MessageName(UINT m) {
  static const std::map<UINT, const char*> kNames = {
      {WM_NULL, "WM_NULL"},
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETREDRAW, "WM_SETREDRAW"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_CTLCOLOR, "WM_CTLCOLOR"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_DRAWITEM, "WM_DRAWITEM"},
      {WM_MEASUREITEM, "WM_MEASUREITEM"},
      {WM_SETFONT, "WM_SETFONT"},
      {WM_GETFONT, "WM_GETFONT"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_GETDLGCODE, "WM_GETDLGCODE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
      {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_INITDIALOG, "WM_INITDIALOG"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_TIMER, "WM_TIMER"},
      {WM_HSCROLL, "WM_HSCROLL"},
      {WM_VSCROLL, "WM_VSCROLL"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
      {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
      {WM_MBUTTONUP, "WM_MBUTTONUP"},
      {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_DROPFILES, "WM_DROPFILES"},
      {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE"},
      {WM_PALETTECHANGED, "WM_PALETTECHANGED"},
      {WM_ENTERIDLE, "WM_ENTERIDLE"},
  };
  auto it = kNames.find(m);
  if (it != kNames.end()) return it->second;
  char buf[16];
  // Ten characters at most for a 32-bit value, so the buffer always has room.
  snprintf(buf, sizeof buf, "0x%04X", m);
  return buf;
}

// -- message log ------------------------------------------------------------------------------------

MessageLog::MessageLog()
    : ignored_{WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCMOUSEMOVE, WM_ENTERIDLE} {}

void MessageLog::Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Filtering happens on arrival, so Ignore and Keep affect later messages and leave those already
  // logged alone.
  if (std::find(ignored_.begin(), ignored_.end(), message) != ignored_.end()) return;
  messages_.push_back(RecordedMessage{hwnd, message, wParam, lParam});
}

void MessageLog::Ignore(UINT message) { ignored_.push_back(message); }
// Removes every copy, so one Keep undoes any number of Ignore calls for the message.
void MessageLog::Keep(UINT message) { std::erase(ignored_, message); }

// Adds to the list without replacing older entries; NameOf searches from the back.
void MessageLog::Name(HWND hwnd, const std::string& name) { names_.emplace_back(hwnd, name); }

std::string MessageLog::NameOf(HWND hwnd) const {
  // The latest name given to a handle wins (handles of destroyed windows are reused late).
  for (auto it = names_.rbegin(); it != names_.rend(); ++it)
    if (it->first == hwnd) return it->second;
  std::ostringstream s;
  s << "hwnd " << (uintptr_t)hwnd;
  return s.str();
}

static std::string Describe(const MessageLog& log, const RecordedMessage& m) {
  std::ostringstream s;
  s << log.NameOf(m.hwnd) << ": " << MessageName(m.message) << " w=0x" << std::hex << (uintptr_t)m.wParam << " l=0x"
    << (uintptr_t)m.lParam;
  return s.str();
}

// Prints only the fields Compare checks, with * for any window, so the listing shows what was
// really demanded.
static std::string Describe(const ExpectedMessage& e) {
  std::ostringstream s;
  s << (e.window ? e.window : "*") << ": " << MessageName(e.message);
  if (e.flags & kWParam) s << " w=0x" << std::hex << (uintptr_t)e.wParam;
  if (e.flags & kLParam) s << " l=0x" << std::hex << (uintptr_t)e.lParam;
  if (e.flags & kOptional) s << " (optional)";
  return s.str();
}

// Walks both sequences in step. With A, optional B, C expected and A, C received, A pairs up, B
// fails against C and is skipped, then C pairs up and the result is empty. An optional entry that
// matches takes the message at once; the walk never goes back to give it to a later entry.
std::string MessageLog::Compare(const std::vector<ExpectedMessage>& expected) const {
  auto matches = [&](const ExpectedMessage& e, const RecordedMessage& m) {
    if (e.message != m.message) return false;
    if ((e.flags & kWParam) && e.wParam != m.wParam) return false;
    if ((e.flags & kLParam) && e.lParam != m.lParam) return false;
    // Names are resolved here, not when the message was recorded, so a window named after its
    // creation still matches.
    if (e.window && NameOf(m.hwnd) != e.window) return false;
    return true;
  };
  size_t i = 0, j = 0;
  std::string diff;
  while (i < expected.size() || j < messages_.size()) {
    if (i < expected.size() && j < messages_.size() && matches(expected[i], messages_[j])) {
      ++i;
      ++j;
      continue;
    }
    // This also skips optional entries left at the end, when no received messages remain.
    if (i < expected.size() && (expected[i].flags & kOptional)) {
      ++i;
      continue;
    }
    std::ostringstream s;
    s << "first difference at expected #" << i << ", received #" << j << ": expected "
      << (i < expected.size() ? Describe(expected[i]) : "nothing more") << ", received "
      << (j < messages_.size() ? Describe(*this, messages_[j]) : "nothing more") << "\n";
    diff = s.str();
    // Past the first difference the two sequences are out of step, so further differences would
    // mean little.
    break;
  }
  if (diff.empty()) return diff;
  std::ostringstream s;
  s << diff << "expected:\n";
  for (const auto& e : expected) s << "  " << Describe(e) << "\n";
  s << "received:\n";
  for (const auto& m : messages_) s << "  " << Describe(*this, m) << "\n";
  return s.str();
}

// -- recorder windows ---------------------------------------------------------------------------------

const char* const kRecorderClass = "KvRecorder";

namespace {

// Shared by the map, Pending() and any running call of the procedure, so it lives until the last
// of them lets go.
struct RecorderInfo {
  MessageLog* log = nullptr;
  MessageHandler handler;
};

// The map is allocated once and never destroyed, so windows that go away during process exit can
// still use it.
std::map<HWND, std::shared_ptr<RecorderInfo>>& Recorders() {
  static auto* m = new std::map<HWND, std::shared_ptr<RecorderInfo>>;
  return *m;
}

// Set while CreateWindowEx runs, for the messages that come before the handle is known.
std::shared_ptr<RecorderInfo>& Pending() {
  static auto* p = new std::shared_ptr<RecorderInfo>;
  return *p;
}

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& all = Recorders();
  auto it = all.find(hwnd);
  std::shared_ptr<RecorderInfo> info;
  if (it != all.end()) {
    info = it->second;
  } else if (Pending()) {
    // The first message of a new window arrives inside CreateWindowEx, before its caller has the
    // handle; the window takes the pending entry here and is found by handle from then on.
    info = Pending();
    all[hwnd] = info;
  }
  // Recording comes before the handler, so messages the handler causes are logged after the one
  // that caused them.
  if (info && info->log) info->log->Record(hwnd, msg, wParam, lParam);
  LRESULT result;
  std::optional<LRESULT> handled;
  // An empty optional passes the message on to DefWindowProc; a returned 0 counts as an answer.
  // The local `info` keeps the entry alive if the handler destroys the window and the nested
  // WM_NCDESTROY erases it from the map.
  if (info && info->handler) handled = info->handler(hwnd, msg, wParam, lParam);
  result = handled ? *handled : DefWindowProc(hwnd, msg, wParam, lParam);
  // WM_NCDESTROY is the last message a window gets, so a reused handle can't pick up the old log.
  // Erasing by handle is needed because `it` may be the end, or stale after nested messages.
  if (msg == WM_NCDESTROY) all.erase(hwnd);
  return result;
}

}  // namespace

void RegisterRecorderClass() {
  WNDCLASS wc{};
  // A class that is already registered makes this a no-op, so CreateRecorder can call it each
  // time.
  if (GetClassInfo(nullptr, kRecorderClass, &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecorderProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour given as a brush is its index plus one, which keeps index 0 apart from a null
  // brush.
  wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
  wc.lpszClassName = kRecorderClass;
  RegisterClass(&wc);
}

HWND CreateRecorder(MessageLog* log, const std::string& name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    int id, DWORD exStyle, MessageHandler handler) {
  RegisterRecorderClass();
  auto info = std::make_shared<RecorderInfo>();
  info->log = log;
  info->handler = std::move(handler);
  // A handler may create another recorder while this one is still being created, so the outer
  // entry is saved and put back afterwards.
  auto saved = Pending();
  Pending() = info;
  // Names are looked up when the log is compared, so naming the handle afterwards covers the
  // messages CreateWindowEx sent.
  HWND hwnd = CreateWindowEx(exStyle, kRecorderClass, name.c_str(), style, x, y, cx, cy, parent, (HMENU)(uintptr_t)id,
                             nullptr, nullptr);
  Pending() = saved;
  // A failed creation may already have put the entry in the map under a handle that is not
  // returned, so it is found by its value.
  if (!hwnd) std::erase_if(Recorders(), [&](const auto& kv) { return kv.second == info; });
  if (hwnd && log) log->Name(hwnd, name);
  return hwnd;
}

// Swaps the handler inside the shared entry, keeping the log; a handle that is not a live recorder
// is ignored.
void SetRecorderHandler(HWND hwnd, MessageHandler handler) {
  auto it = Recorders().find(hwnd);
  if (it != Recorders().end()) it->second->handler = std::move(handler);
}

}  // namespace kv::test
