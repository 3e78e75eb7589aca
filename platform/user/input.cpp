// Input: raw mouse and key events become messages when the queue is read (hit testing, mouse
// activation, WM_SETCURSOR, capture, double clicks); the key state the program reads follows the
// messages read (GetKeyState) or the input as it arrives (GetAsyncKeyState, GetCursorPos).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/screen/presenter/presenter.h"
#include "platform/user/queue.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// Turns raw device events into window messages in two stages that share one process-wide state.
// DeliverInput runs when an event arrives: it updates the immediate key and cursor state and
// queues the event with its arrival time. ConvertNextInput later takes one event off that queue,
// updates the message-synchronous state, runs the window procedures that decide where a mouse
// event goes, and puts the result in the input queue. TranslateMessage then derives characters
// from key messages, using the synchronous state. Keeping the stages apart lets a program that
// reads messages late still see key state that matches each message.
struct InputState {
  BYTE async[256]{};  // 0x80: down now
  bool latch[256]{};  // pressed since the last GetAsyncKeyState
  BYTE sync[256]{};   // 0x80: down as of the messages read; 0x01: toggled
  POINT cursor{0, 0};
  UINT doubleClickTime = 500;
  bool swapped = false;
  // Survives the release of Alt, so it can still be asked when the key-up is handled. ConvertKey
  // sets it; any other key press or mouse press clears it.
  bool altAlone = false;  // Alt is (or was last) down with no other key or button pressed meanwhile
  struct {
    bool valid = false;
    int button = 0;
    HWND hwnd = nullptr;
    bool client = false;
    DWORD time = 0;
    POINT pt{};
  } lastDown;
};

// Allocated on first use and never freed, so the state stays usable while static objects are being
// destroyed.
InputState& I() {
  static InputState* s = new InputState;
  return *s;
}

// Buttons 0 and 1 trade places when swapped, through the XOR with 1; the middle button is
// unaffected. With the swap on, button 0 becomes 1 and gives VK_RBUTTON.
int ButtonVk(int button) {
  if (I().swapped && button < 2) button ^= 1;
  return button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON;
}

UINT ButtonMessage(int button, bool down) {
  if (I().swapped && button < 2) button ^= 1;
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  // Keeps the table index in range: a button number of 3 or more is reported as the middle button,
  // as in ButtonVk.
  button = std::clamp(button, 0, 2);
  return down ? kDown[button] : kUp[button];
}

// Reads the synchronous state, which ConvertMouse has already updated for the current event. So a
// left press carries MK_LBUTTON and its release does not.
WPARAM MouseKeyFlags() {
  const BYTE* k = I().sync;
  WPARAM f = 0;
  if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

void SetSync(int vk, bool down) {
  BYTE& s = I().sync[vk & 0xFF];
  // The toggle bit flips only when the key goes from up to down, so auto-repeat of a held Caps
  // Lock does not switch it back and forth.
  if (down && !(s & 0x80)) s ^= 0x01;
  s = down ? (s | 0x80) : (s & ~0x80);
}

// Left and top edges are inside, right and bottom are not: a rectangle from 0 to 100 holds 99 but
// not 100, so adjoining windows never both claim a point.
bool PtIn(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

// The deepest visible window under a point by geometry, skipping `excluded` windows (answered
// HTTRANSPARENT). Disabled child windows let the point through to their parent.
HWND Descend(POINT pt, const std::vector<HWND>& excluded) {
  HWND found = nullptr;
  HWND level = Desktop();
  for (;;) {
    Window* p = Win(level);
    HWND next = nullptr;
    // The first child that qualifies wins, so the order of the list decides between overlapping
    // siblings.
    for (HWND c : p->children) {
      Window* cw = Win(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      if (std::find(excluded.begin(), excluded.end(), c) != excluded.end()) continue;
      if (!PtIn(WindowRectOnScreen(c), pt)) continue;
      // A disabled top-level window is still found; ConvertMouse answers for it instead of letting
      // the click reach the window behind.
      if ((cw->style & WS_DISABLED) && !IsTopLevel(cw)) continue;
      next = c;
      break;
    }
    if (!next) break;
    found = next;
    Window* nw = Win(next);
    // On the frame of a window, or on an iconic one, the search ends here, since children are only
    // looked for inside the client area.
    if (nw->iconic || !PtIn(ClientRectOnScreen(next), pt)) break;
    level = next;
  }
  return found;
}

// Asks the window found by geometry for its hit code and starts again from the desktop without it
// when it answers HTTRANSPARENT. The limit of 64 tries ends the search even if windows keep
// declining or vanishing.
HWND MouseTarget(POINT pt, int* hit) {
  std::vector<HWND> excluded;
  for (int tries = 0; tries < 64; ++tries) {
    HWND h = Descend(pt, excluded);
    if (!h) break;
    LRESULT r = Send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    // The hit test runs program code that may destroy the window; the search is then repeated on
    // what is left.
    if (!Win(h)) continue;
    // Hit codes are signed 16-bit values: a low word of 0xFFFF has to be widened to -1 to equal
    // HTTRANSPARENT.
    if ((int)(int16_t)LOWORD(r) == HTTRANSPARENT || r == HTTRANSPARENT) {
      excluded.push_back(h);
      continue;
    }
    *hit = (int)(int16_t)LOWORD(r);
    return h;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

// The message keeps the time and screen point of the event's arrival, however late it is
// converted.
void PushInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const RawInput& r) {
  Q().input.push_back(MSG{hwnd, msg, wParam, lParam, r.time, r.ev.pt});
}

// With capture the event goes straight to the capture window as client input. Otherwise the order
// is hit test, activation, WM_SETCURSOR, then the message itself. Each Send can destroy the
// target, so it is looked up again before further use.
void ConvertMouse(const RawInput& r) {
  const InputEvent& ev = r.ev;
  bool down = ev.kind == InputKind::MouseDown;
  bool up = ev.kind == InputKind::MouseUp;
  // Done before anything is sent, so handlers see the new button state, and before the early
  // returns, so a release that reaches no window still clears the button.
  if (down || up) SetSync(ButtonVk(ev.button), down);
  if (down) I().altAlone = false;
  UINT msg = (down || up) ? ButtonMessage(ev.button, down) : WM_MOUSEMOVE;
  POINT pt = ev.pt;

  HWND target = nullptr;
  int hit = HTCLIENT;
  bool captured = Wm().capture != nullptr;
  if (captured) {
    target = Wm().capture;
  } else {
    target = MouseTarget(pt, &hit);
    if (!target) {
      SetCursor(StockCursor(IDC_ARROW));
      return;
    }
    Window* tw = Win(target);
    if (!tw) return;
    if (tw->style & WS_DISABLED) {
      Send(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM((WORD)HTERROR, msg));
      return;
    }
  }

  bool eat = false;
  if (down && !captured) {
    HWND top = TopLevelOf(target);
    if (top && top != Wm().active) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM((WORD)hit, msg));
      // An answer of 0 counts as MA_ACTIVATE, so a window procedure that does not handle the
      // message still gets activated.
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
        Window* tw = Win(top);
        if (tw && !(tw->style & WS_DISABLED)) ActivateWindow(top, WA_CLICKACTIVE);
      }
      eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      if (!Win(target)) return;
    }
  }
  if (!captured) {
    Send(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM((WORD)hit, msg));
    if (!Win(target)) return;
  }
  // Placed after WM_SETCURSOR, so an eaten click still updates the cursor; it also leaves lastDown
  // alone and cannot be the first half of a double click.
  if (eat) return;

  bool client = hit == HTCLIENT;
  if (down) {
    auto& last = I().lastDown;
    int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    // The unsigned time difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // The distance is measured from the first press, half the metric to either side.
    bool again = last.valid && last.button == ev.button && last.hwnd == target && last.client == client &&
                 (DWORD)(r.time - last.time) < I().doubleClickTime && std::abs(pt.x - last.pt.x) <= cx / 2 &&
                 std::abs(pt.y - last.pt.y) <= cy / 2;
    Window* tw = Win(target);
    // Double clicks on the frame need no class style; in the client area the class must have
    // CS_DBLCLKS, otherwise the press counts as a new first one.
    bool allowed = !client || (tw->cls && (tw->cls->style & CS_DBLCLKS));
    if (again && allowed) {
      // The three buttons have the same spacing between messages, so one offset serves all:
      // WM_RBUTTONDOWN 0x204 plus 2 is WM_RBUTTONDBLCLK 0x206.
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Makes a third quick press a plain one, not a second double click.
      last.valid = false;
    } else {
      last = {true, ev.button, target, client, r.time, pt};
    }
  }

  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    // With capture the point may lie left of or above the client area; -5 is packed as 0xFFFB, to
    // be read back as a signed word.
    PushInput(target, msg, MouseKeyFlags(), MAKELPARAM((WORD)(int16_t)c.x, (WORD)(int16_t)c.y), r);
  } else {
    // Non-client mouse messages run parallel to the client ones: WM_LBUTTONDOWN 0x201 becomes
    // 0xA1. They carry the hit code and screen coordinates.
    UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    PushInput(target, nc, (WPARAM)hit, MAKELPARAM(pt.x, pt.y), r);
  }
}

void ConvertKey(const RawInput& r) {
  const InputEvent& ev = r.ev;
  int vk = ev.vk & 0xFF;
  bool down = ev.kind == InputKind::KeyDown;
  // Must be read before SetSync overwrites it; it tells a first press from auto-repeat.
  bool wasDown = (I().sync[vk] & 0x80) != 0;
  SetSync(vk, down);
  if (vk == VK_MENU) {
    if (down && !wasDown) I().altAlone = true;
  } else if (down) {
    I().altAlone = false;
  }
  bool alt = (I().sync[VK_MENU] & 0x80) != 0;
  bool ctrl = (I().sync[VK_CONTROL] & 0x80) != 0;
  HWND target = Wm().focus;
  // Alt is tested by itself because its own release has already cleared the state that alt is read
  // from.
  bool sys = vk == VK_MENU || vk == VK_F10 || (alt && !ctrl);
  if (!target || !Win(target)) {
    target = Wm().active;
    // Without a focus window, keys go to the active window as system keys.
    sys = true;
  }
  if (!target || !Win(target)) return;
  UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1 in the low word, scan code in bits 16 to 23. For scan code 0x1E without Alt, a
  // first press gives 0x001E0001 and the release 0xC01E0001.
  DWORD lp = 1 | ((DWORD)(ev.scan & 0xFF) << 16);
  if (ev.extended) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  if (wasDown || !down) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  PushInput(target, msg, (WPARAM)vk, (LPARAM)lp, r);
}

// The character a key gives on the US layout, or 0.
unsigned CharFromKey(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl gives the control codes 1 to 26, whatever Shift says: Ctrl+C is 3.
    if (ctrl) return (unsigned)(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other out, for letters only.
    return (shift != caps) ? (unsigned)vk : (unsigned)(vk - 'A' + 'a');
  }
  if (ctrl) {
    switch (vk) {
      case VK_RETURN:
        return '\n';
      case VK_BACK:
        return 0x7F;
      case VK_SPACE:
        return ' ';
      case 0xDB:
        return 0x1B;
      case 0xDC:
        return 0x1C;
      case 0xDD:
        return 0x1D;
      case VK_ESCAPE:
        return 0x1B;
      default:
        return 0;
    }
  }
  // The string is indexed by digit: Shift+2 picks element 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? (unsigned)")!@#$%^&*("[vk - '0'] : (unsigned)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return (unsigned)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_ESCAPE:
      return 27;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    case 0xBA:
      return shift ? ':' : ';';
    case 0xBB:
      return shift ? '+' : '=';
    case 0xBC:
      return shift ? '<' : ',';
    case 0xBD:
      return shift ? '_' : '-';
    case 0xBE:
      return shift ? '>' : '.';
    case 0xBF:
      return shift ? '?' : '/';
    case 0xC0:
      return shift ? '~' : '`';
    case 0xDB:
      return shift ? '{' : '[';
    case 0xDC:
      return shift ? '|' : '\\';
    case 0xDD:
      return shift ? '}' : ']';
    case 0xDE:
      return shift ? '"' : '\'';
    default:
      return 0;
  }
}

}  // namespace

bool SwappedButtons() { return I().swapped; }

// True means an event was consumed, not that a message was queued: a click may be eaten or find no
// window. The caller has to look at the queue again.
bool ConvertNextInput() {
  Queue& q = Q();
  if (q.raw.empty()) return false;
  // Taken off the queue before conversion, since the window procedures called during it may read
  // input themselves and must not meet the same event twice.
  RawInput r = std::move(q.raw.front());
  q.raw.pop_front();
  switch (r.ev.kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp:
      ConvertMouse(r);
      break;
    case InputKind::KeyDown:
    case InputKind::KeyUp:
      ConvertKey(r);
      break;
    case InputKind::Char: {
      HWND target = Wm().focus ? Wm().focus : Wm().active;
      if (target && Win(target)) PushInput(target, WM_CHAR, (WPARAM)(r.ev.ch & 0xFF), 1, r);
      break;
    }
    case InputKind::DropFiles:
      DeliverDrop(r.ev.pt, r.ev.paths);
      break;
  }
  return true;
}

void DeliverInput(const InputEvent& ev) {
  InputState& s = I();
  RECT screen = ScreenRect();
  InputEvent e = ev;
  auto clampPt = [&](POINT p) {
    // The right and bottom edges are exclusive, so on a screen 640 wide the largest x is 639.
    return POINT{std::clamp<LONG>(p.x, screen.left, screen.right - 1),
                 std::clamp<LONG>(p.y, screen.top, screen.bottom - 1)};
  };
  switch (e.kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp: {
      e.pt = clampPt(e.pt);
      s.cursor = e.pt;
      if (e.kind != InputKind::MouseMove) {
        int vk = ButtonVk(e.button);
        bool down = e.kind == InputKind::MouseDown;
        s.async[vk] = down ? 0x80 : 0;
        // Stays set after the release, so a tap that begins and ends between two polls is still
        // noticed.
        if (down) s.latch[vk] = true;
      }
      break;
    }
    case InputKind::KeyDown:
      s.async[e.vk & 0xFF] = 0x80;
      s.latch[e.vk & 0xFF] = true;
      break;
    case InputKind::KeyUp:
      s.async[e.vk & 0xFF] = 0;
      break;
    default:
      break;
  }
  Q().raw.push_back(RawInput{std::move(e), Now()});
}

bool AltPressedAlone() { return I().altAlone; }

// Forgets held keys, cursor position, button swap and unread input; only the double-click time is
// carried over. Posted messages stay.
void ResetInputState() {
  InputState& s = I();
  UINT dbl = s.doubleClickTime;
  s = InputState{};
  s.doubleClickTime = dbl;
  Q().raw.clear();
  Q().input.clear();
}

}  // namespace kv::user

using namespace kv::user;

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const BYTE* k = I().sync;
  unsigned ch = CharFromKey((int)msg->wParam, (k[VK_SHIFT] & 0x80) != 0, (k[VK_CONTROL] & 0x80) != 0,
                            (k[VK_CAPITAL] & 0x01) != 0);
  if (!ch) return FALSE;
  UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // Goes to the front of the posted messages, so the character is read before anything posted
  // earlier.
  Q().posted.push_front(MSG{msg->hwnd, charMsg, (WPARAM)ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

int GetKeyState(int vk) {
  BYTE s = I().sync[vk & 0xFF];
  // The cast to 16 bits makes a held key negative: down and toggled is 0x8001, returned as -32767.
  return (int)(int16_t)(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

int GetAsyncKeyState(int vk) {
  InputState& s = I();
  int i = vk & 0xFF;
  int v = ((s.async[i] & 0x80) ? 0x8000 : 0) | (s.latch[i] ? 1 : 0);
  // Reading consumes the latch: after a quick tap the first call returns 1 and the next 0.
  s.latch[i] = false;
  return (int)(int16_t)v;
}

void GetKeyboardState(BYTE* state) {
  if (state) memcpy(state, I().sync, 256);
}

void SetKeyboardState(BYTE* state) {
  // Replaces only the message-synchronous state, which also feeds mouse flags and
  // TranslateMessage; GetAsyncKeyState is unaffected. The caller's buffer must hold 256 bytes.
  if (state) memcpy(I().sync, state, 256);
}

void GetCursorPos(LPPOINT pt) {
  if (pt) *pt = I().cursor;
}

void SetCursorPos(int x, int y) {
  InputEvent ev;
  ev.kind = InputKind::MouseMove;
  ev.pt = POINT{x, y};
  // Takes the same path as real movement, so the point is clamped and a mouse move is queued; the
  // presenter is then given the clamped position.
  DeliverInput(ev);
  kv::screen::WarpPresenterMouse(I().cursor);
}

UINT GetDoubleClickTime(void) { return I().doubleClickTime; }

void SetDoubleClickTime(UINT ms) { I().doubleClickTime = ms ? ms : 500; }

BOOL SwapMouseButton(BOOL swap) {
  BOOL old = I().swapped;
  I().swapped = swap != FALSE;
  return old;
}
