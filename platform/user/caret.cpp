// The one caret: owned by a window, hidden by a count, blinking on the clock (virtual in tests) by
// inverting its rectangle in the owner's client area, so drawing it twice leaves the pixels as
// they were.
#include "platform/gdi/gdi.h"
#include "platform/user/hooks.h"
#include "platform/user/queue.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// State of the single caret. on must agree with the pixels, so call Off before changing the owner,
// position or size; otherwise the old rectangle stays inverted.
struct Caret {
  HWND owner = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{0, 0};
  // Starts at 1, so a new caret stays invisible until the first ShowCaret.
  int hidden = 1;     // ShowCaret/HideCaret balance; drawn when 0
  int suspended = 0;  // painting or moving the owner
  bool on = false;    // inverted on the screen now
  DWORD nextBlink = 0;
  UINT blinkTime = 500;
};

Caret& C() {
  static Caret* c = new Caret;
  return *c;
}

// Flips the pixels but not on, which the caller must update. The DC is asked for as a common one,
// so a window with its own DC does not have that DC used here.
void Invert() {
  Caret& c = C();
  HDC dc = OpenWindowDC(c.owner, false, true);
  if (!dc) return;
  RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  InvertRect(dc, &r);
  CloseWindowDC(c.owner, dc);
}

// Whether the caret may appear at all, regardless of its blink phase; on holds the phase.
bool CanShow() {
  Caret& c = C();
  return c.owner && c.hidden == 0 && c.suspended == 0 && IsVisibleChain(c.owner);
}

void Off() {
  Caret& c = C();
  if (c.on) {
    Invert();
    c.on = false;
  }
}

// Restarts the blink period even when nothing is drawn, so a caret just shown or moved stays lit
// for a full blinkTime.
void OnNow() {
  Caret& c = C();
  if (!c.on && CanShow()) {
    Invert();
    c.on = true;
  }
  c.nextBlink = Now() + c.blinkTime;
}

}  // namespace

// Flips at most once per call, however late. With blinkTime 500 and a blink due at 1000, a tick at
// 1700 flips once and sets the next for 2200.
void CaretBlinkTick() {
  Caret& c = C();
  if (!c.owner || !CanShow()) return;
  DWORD now = Now();
  if (!TimeReached(now, c.nextBlink)) return;
  Invert();
  c.on = !c.on;
  c.nextBlink = now + c.blinkTime;
}

// Must run before the pixels change, since inverting over new pixels would leave a mark. Calls
// nest through suspended, and each needs its CaretShowAfterPaint.
void CaretHideForPaint(HWND hwnd) {
  Caret& c = C();
  if (!c.owner || !IsDescendant(hwnd, c.owner)) return;
  Off();
  ++c.suspended;
}

void CaretShowAfterPaint(HWND hwnd) {
  Caret& c = C();
  // The zero test covers a caret created between the two calls: its count starts at 0 and must not
  // go negative.
  if (!c.owner || !IsDescendant(hwnd, c.owner) || c.suspended == 0) return;
  if (--c.suspended == 0 && CanShow()) OnNow();
}

void CaretWindowGone(HWND hwnd) {
  Caret& c = C();
  if (c.owner == hwnd) {
    // Cleared without inverting, because the window's pixels are going away with it.
    c.on = false;
    c.owner = nullptr;
  }
}

CaretInfo GetCaretInfo() {
  Caret& c = C();
  CaretInfo i;
  i.owner = c.owner;
  i.rect = RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  i.shown = CanShow();
  i.on = c.on;
  return i;
}

}  // namespace kv::user

using namespace kv::user;

void CreateCaret(HWND hwnd, HBITMAP bmp, int width, int height) {
  if (!Win(hwnd)) return;
  // The old caret must be erased while its owner and rectangle are still known.
  DestroyCaret();
  Caret& c = C();
  // Resets everything except the blink time, which belongs to the user's setting and not to one
  // caret.
  c = Caret{nullptr, 0, 0, {0, 0}, 1, 0, false, 0, c.blinkTime};
  c.owner = hwnd;
  BITMAP bm{};
  // Handles 0 and 1 are not real bitmaps. From a real one only the size is taken; the handle is
  // not kept.
  if ((uintptr_t)bmp > 1 && GetObject(bmp, sizeof bm, &bm)) {
    width = bm.bmWidth;
    height = bm.bmHeight;
  }
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
}

void DestroyCaret(void) {
  Caret& c = C();
  if (!c.owner) return;
  if (Win(c.owner)) Off();
  c.on = false;
  c.owner = nullptr;
}

// A null hwnd means the current owner. The count stops at 0, so extra calls are not saved up,
// while two HideCaret calls need two ShowCaret calls.
void ShowCaret(HWND hwnd) {
  Caret& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0) return;
  if (--c.hidden == 0) OnNow();
}

void HideCaret(HWND hwnd) {
  Caret& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner)) return;
  Off();
  ++c.hidden;
}

void SetCaretPos(int x, int y) {
  Caret& c = C();
  if (!c.owner) return;
  // A caret that was lit, or may be shown, is lit at the new place at once, so it does not vanish
  // in the off phase while it moves.
  bool wasOn = c.on;
  Off();
  c.pos = POINT{x, y};
  if (wasOn || CanShow()) OnNow();
}

void GetCaretPos(LPPOINT pt) {
  if (pt) *pt = C().pos;
}

UINT GetCaretBlinkTime(void) { return C().blinkTime; }

// Zero restores the default of 500. A blink already scheduled keeps its time; the new period
// applies from the next one.
void SetCaretBlinkTime(UINT ms) { C().blinkTime = ms ? ms : 500; }
