// What the built-in controls share, and the registration of the built-in classes.
#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/controls_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

namespace kv::user {

// The built-in classes and the standard scroll bars, made the first time a class is looked up.
void RegisterSystemClasses() {
  // The flag is set before the first registration, so a nested call returns at once instead of
  // registering the classes twice.
  static bool done = false;
  if (done) return;
  done = true;
  using namespace controls;
  RegisterBuiltinClass(kButtonClass, ButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
  RegisterBuiltinClass(kEditClass, EditWndProc, CS_DBLCLKS, IDC_IBEAM);
  RegisterBuiltinClass(kStaticClass, StaticWndProc, 0, IDC_ARROW);
  RegisterBuiltinClass(kListBoxClass, ListBoxWndProc, CS_DBLCLKS, IDC_ARROW);
  // The drop-down list runs the same window procedure as the list box; only its name and
  // CS_SAVEBITS differ.
  RegisterBuiltinClass(kComboListClass, ListBoxWndProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
  RegisterBuiltinClass(kComboBoxClass, ComboBoxWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
  RegisterBuiltinClass(kScrollBarClass, ScrollBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
  dialogs::RegisterDialogClass();
  InstallWindowScrollBars();
}

}  // namespace kv::user

namespace kv::user::controls {

void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, ATOM atom) {
  WmState& wm = Wm();
  auto c = std::make_shared<WndClass>();
  // An atom of 0 takes the next number from the window manager's counter; a given atom leaves the
  // counter alone.
  c->atom = atom ? atom : wm.nextAtom++;
  c->name = name;
  c->style = style;
  c->proc = proc;
  c->hCursor = StockCursor(cursor);
  c->system = true;
  wm.classes.push_back(c);
}

// The send is synchronous: the parent's handler runs before this returns and may destroy the
// control, so a caller must look its state up again before using it. A control without a parent
// gets 0.
LRESULT NotifyParent(HWND ctl, int code) {
  HWND parent = GetParent(ctl);
  if (!parent) return 0;
  return SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(ctl), MAKELPARAM(HandleToWord(ctl), (WORD)code));
}

// The parent is asked first and may set colours in the DC. With no parent, or a null answer, the
// control's own default handling supplies the brush.
HBRUSH ControlColor(HWND ctl, HDC dc, int type) {
  HWND parent = GetParent(ctl);
  LPARAM l = MAKELPARAM(HandleToWord(ctl), (WORD)type);
  HBRUSH brush = parent ? (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc, l) : nullptr;
  if (!brush) brush = (HBRUSH)DefWindowProc(ctl, WM_CTLCOLOR, (WPARAM)dc, l);
  return brush;
}

HFONT ControlFont(HFONT font) { return font ? font : (HFONT)GetStockObject(SYSTEM_FONT); }

static TEXTMETRIC Metrics(HFONT font) {
  TEXTMETRIC tm{};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm;
}

// At least 1, so that callers can divide by the result even when no metrics came back.
int FontHeight(HFONT font) { return std::max(1, (int)Metrics(font).tmHeight); }
int FontAverageWidth(HFONT font) { return std::max(1, (int)Metrics(font).tmAveCharWidth); }

std::string WindowText(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? w->text : std::string();
}

bool HasFocus(HWND hwnd) { return hwnd && GetFocus() == hwnd; }

// The casts keep the sign: while the mouse is captured it can be left of or above the client area,
// and a word of 0xFFFF must read as -1, not 65535.
POINT PointOf(LPARAM lParam) { return POINT{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)}; }

RECT ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

// The right and bottom edges are outside: with left 0 and right 10, x = 9 is inside and x = 10 is
// not.
bool PtInside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

POINT CursorInClient(HWND hwnd) {
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd, &pt);
  return pt;
}

ClientDC::ClientDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
  oldFont_ = dc_ ? SelectObject(dc_, ControlFont(font)) : nullptr;
}

ClientDC::~ClientDC() {
  if (!dc_) return;
  SelectObject(dc_, oldFont_);
  ReleaseDC(hwnd_, dc_);
}

// A given DC belongs to the caller, so BeginPaint is skipped, and own_ tells the destructor to
// skip EndPaint too.
PaintScope::PaintScope(HWND hwnd, HFONT font, WPARAM givenDC) : hwnd_(hwnd), own_(givenDC == 0) {
  dc_ = own_ ? BeginPaint(hwnd, &ps_) : (HDC)givenDC;
  oldFont_ = dc_ ? SelectObject(dc_, ControlFont(font)) : nullptr;
}

PaintScope::~PaintScope() {
  if (dc_) SelectObject(dc_, oldFont_);
  if (own_) EndPaint(hwnd_, &ps_);
}

void SendDrawItem(HWND to, DRAWITEMSTRUCT& dis) {
  if (to) SendMessage(to, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
}

void IdleWait() {
  InvokeYieldHooks();
  // The virtual clock moves only when the test moves it: look again at once.
  PumpBackend(kv::ClockIsVirtual() ? 0 : 10);
}

void TrackMouse(HWND hwnd, UINT timerId, const std::function<bool(UINT msg, POINT pt)>& step) {
  SetCapture(hwnd);
  for (int idle = 0;;) {
    // The hooks run before the check below, so a window destroyed or a capture lost inside them
    // ends the loop before another message is taken.
    RunModalHooks(hwnd);
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      idle = 0;
      if (m.message == WM_QUIT) {
        // WM_QUIT has been taken off the queue here; posting it again lets the outer message loop
        // see it.
        PostQuitMessage((int)m.wParam);
        break;
      }
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
        POINT pt = m.pt;
        ScreenToClient(hwnd, &pt);
        // For a message of this window lParam already holds client coordinates; for another
        // window's message the screen point is converted.
        if (m.hwnd == hwnd) pt = PointOf(m.lParam);
        if (!step(m.message, pt) || m.message == WM_LBUTTONUP) break;
        continue;
      }
      if (m.message == WM_TIMER && timerId && m.hwnd == hwnd && m.wParam == timerId) {
        if (!step(WM_TIMER, CursorInClient(hwnd))) break;
        continue;
      }
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;  // keys wait for the release
      TranslateMessage(&m);
      DispatchMessage(&m);
      continue;
    }
    // The release is assumed on the third such turn: idle goes 1, 2, 3, and any message read in
    // between sets it back to 0.
    if (GetAsyncKeyState(VK_LBUTTON) >= 0 && !GetInputState() && ++idle > 2) {
      step(WM_LBUTTONUP, CursorInClient(hwnd));
      break;
    }
    IdleWait();
  }
  // The capture may have passed to another window during the loop, and then it is not ours to
  // release.
  if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace kv::user::controls
