// The "MicroScroll" spin button: registration at the library's start-up, clicks and auto-repeat
// on the window manager's timers, painting as two arrow buttons.
#include "platform/muscroll/muscroll.h"

#include "platform/gdi/gdi.h"
#include "platform/user/style_painter.h"

namespace {

// Window extra data.
constexpr int kAssociate = 0;  // WORD: the associate's window
constexpr int kPressed = 2;    // WORD: the half held down (0 none, 1 up, 2 down)
constexpr int kState = 4;      // WORD: kRepeating | kOver
constexpr int kExtra = 6;
constexpr WORD kRepeating = 1;  // the first delay has passed
constexpr WORD kOver = 2;       // the cursor is over the half held down
constexpr UINT kTimerId = 1;

enum Half : WORD { kNone = 0, kUp = 1, kDown = 2 };

// Kept from LibMain because WEP needs it to unregister the class.
HINSTANCE g_instance = nullptr;

// The right and bottom edges lie outside. With a height of 21 the middle is 10, so rows 0 to 9 are
// the upper half and 10 to 20 the lower; Paint must split at the same row.
Half HalfAt(HWND hwnd, POINT p) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return kNone;
  return p.y < (r.top + r.bottom) / 2 ? kUp : kDown;
}

Half Pressed(HWND hwnd) { return (Half)GetWindowWord(hwnd, kPressed); }
WORD State(HWND hwnd) { return GetWindowWord(hwnd, kState); }

// The associate may have been destroyed since it was set, so its handle is checked at each use and
// the parent stands in.
HWND Target(HWND hwnd) {
  HWND a = WordToHandle<HWND>(GetWindowWord(hwnd, kAssociate));
  return a && IsWindow(a) ? a : GetParent(hwnd);
}

void Send(HWND hwnd, WORD code) { SendMessage(Target(hwnd), WM_VSCROLL, code, MAKELONG(0, HandleToWord(hwnd))); }

void Redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void Step(HWND hwnd) { Send(hwnd, Pressed(hwnd) == kUp ? SB_LINEUP : SB_LINEDOWN); }

// Storing kOver alone also clears kRepeating, so the first tick counts as the end of the long
// delay. Step comes last because SendMessage runs the target's handler at once, and that handler
// may end the press, for example by disabling the control.
void Begin(HWND hwnd, Half half) {
  SetWindowWord(hwnd, kPressed, half);
  SetWindowWord(hwnd, kState, kOver);
  SetCapture(hwnd);
  Redraw(hwnd);
  SetTimer(hwnd, kTimerId, MSM_REPEATDELAY, nullptr);
  Step(hwnd);
}

// Button release, cancel, disabling and lost capture all lead here, and the first test lets only
// one of them send SB_ENDSCROLL. The press is cleared before the capture is released and the
// message sent, so a nested call returns at once.
void End(HWND hwnd) {
  if (Pressed(hwnd) == kNone) return;
  KillTimer(hwnd, kTimerId);
  SetWindowWord(hwnd, kPressed, kNone);
  SetWindowWord(hwnd, kState, 0);
  if (GetCapture() == hwnd) ReleaseCapture();
  Redraw(hwnd);
  Send(hwnd, SB_ENDSCROLL);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  int mid = (r.top + r.bottom) / 2;
  RECT up{r.left, r.top, r.right, mid}, down{r.left, mid, r.right, r.bottom};
  bool enabled = IsWindowEnabled(hwnd);
  // A half looks pushed in only while the cursor is over it; dragging off raises it though the
  // press goes on.
  Half held = (State(hwnd) & kOver) ? Pressed(hwnd) : kNone;
  kv::user::style::ScrollArrow(dc, up, kv::user::style::Arrow::Up, held == kUp, enabled);
  kv::user::style::ScrollArrow(dc, down, kv::user::style::Arrow::Down, held == kDown, enabled);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MicroScrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case MSM_SETASSOCIATE: {
      WORD previous = GetWindowWord(hwnd, kAssociate);
      SetWindowWord(hwnd, kAssociate, (WORD)wParam);
      return previous;
    }
    case WM_LBUTTONDOWN: {
      Half half = HalfAt(hwnd, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
      if (half != kNone && Pressed(hwnd) == kNone) Begin(hwnd, half);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (Pressed(hwnd) == kNone) return 0;
      // Under capture the cursor can be left of or above the window, so the words are read as
      // signed: 0xFFFB is -5, not 65531.
      bool over = HalfAt(hwnd, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}) == Pressed(hwnd);
      WORD state = State(hwnd);
      if (over != ((state & kOver) != 0)) {
        SetWindowWord(hwnd, kState, over ? (state | kOver) : (state & ~kOver));
        Redraw(hwnd);
      }
      return 0;
    }
    case WM_TIMER: {
      if (wParam != kTimerId || Pressed(hwnd) == kNone) return 0;
      // The capture can go to another window without a button-up arriving here; the next tick
      // notices and ends the press.
      if (GetCapture() != hwnd) {
        End(hwnd);
        return 0;
      }
      WORD state = State(hwnd);
      // Setting the same timer id again replaces the delay with the shorter rate. This tick steps
      // too, so steps fall at about 0, 400, 500 and 600 ms.
      if (!(state & kRepeating)) {
        SetWindowWord(hwnd, kState, state | kRepeating);
        SetTimer(hwnd, kTimerId, MSM_REPEATRATE, nullptr);
      }
      if (state & kOver) Step(hwnd);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      End(hwnd);
      return 0;
    case WM_ENABLE:
      if (!wParam) End(hwnd);
      Redraw(hwnd);
      return 0;
    case WM_DESTROY:
      // The press is dropped without End, so a window being destroyed neither repaints nor sends
      // SB_ENDSCROLL.
      if (Pressed(hwnd) != kNone) {
        KillTimer(hwnd, kTimerId);
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

extern "C" int LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  g_instance = hInstance;
  WNDCLASS wc{};
  // A height change moves the line between the halves, so any resize must repaint the whole
  // control, not just the uncovered strip.
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MicroScrollProc;
  wc.cbWndExtra = kExtra;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = MICROSCROLL_CLASS;
  return RegisterClass(&wc) != 0;
}

extern "C" int WEP(int) {
  UnregisterClass(MICROSCROLL_CLASS, g_instance);
  return 1;
}
