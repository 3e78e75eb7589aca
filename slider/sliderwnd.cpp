// SLIDERWNDFN: the window procedure of "KorvelSlider" with SetThumbPos (positions, the lock and
// the notifications) and TrackThumb (clicks and the polling drag).
#include "slider/glidebar.h"
#include "slider/slider_geometry.h"
#include "slider/slider_internal.h"

#ifndef DLGC_STATIC
#define DLGC_STATIC 0x0100
#endif

namespace glidebar {
namespace {

// Window words are unsigned; the cast turns 0xFFFF back into -1, so negative positions and pixels
// survive.
short Word(HWND hwnd, int offset) { return (short)GetWindowWord(hwnd, offset); }
void SetWord(HWND hwnd, int offset, int value) { SetWindowWord(hwnd, offset, (WORD)value); }

// The range is packed as SLDM_SETRANGE delivers it, min in the low word and max in the high word,
// both signed 16-bit.
void RangeOf(HWND hwnd, int* min, int* max) {
  LONG range = GetWindowLong(hwnd, SLDW_RANGE);
  *min = (short)LOWORD(range);
  *max = (short)HIWORD(range);
}

int PosOffset(int thumb) { return thumb == 1 ? SLDW_POS1 : SLDW_POS2; }
int PixelOffset(int thumb) { return thumb == 1 ? SLDW_THUMB1 : SLDW_THUMB2; }
UINT SetMessage(int thumb) { return thumb == 1 ? SLDM_SETPOS : SLDM_SETPOS2; }

// The 16-bit WM_COMMAND layout: the id in wParam, the window handle in the low word of lParam and
// the code in its high word.
void Notify(HWND hwnd, WORD code) {
  SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd), MAKELONG(HandleToWord(hwnd), code));
}

void StorePixel(HWND hwnd, int thumb) {
  Geometry g = GeometryOf(hwnd);
  int min, max;
  RangeOf(hwnd, &min, &max);
  SetWord(hwnd, PixelOffset(thumb), ValueToPixel(g, min, max, Word(hwnd, PosOffset(thumb))));
}

// Clamps the position, lets the lock move the partner, stores position and pixel, then moves the
// picture and tells the parent. lockActs is false when SetRange clamps each thumb on its own.
void SetThumbPos(HWND hwnd, int thumb, int pos, bool lockActs) {
  int min, max;
  RangeOf(hwnd, &min, &max);
  if (pos < min) pos = min;
  if (pos > max) pos = max;
  int old = Word(hwnd, PosOffset(thumb));
  if (pos == old) return;
  Geometry g = GeometryOf(hwnd);
  // SLDW_BUSY stops the recursion: the partner's message comes back into this function, which
  // would otherwise move this thumb again.
  if (lockActs && g.stereo && Word(hwnd, SLDW_LOCK) && !Word(hwnd, SLDW_BUSY)) {
    int other = thumb == 1 ? 2 : 1;
    SetWord(hwnd, SLDW_BUSY, 1);
    int f = Word(hwnd, PosOffset(other));
    // Clamped here already, so that the sum cannot wrap around in the message's 16 bits.
    int partner = f + (pos - old);
    partner = partner < min ? min : partner > max ? max : partner;
    SendMessage(hwnd, SetMessage(other), (WPARAM)(WORD)partner, 0);
    SetWord(hwnd, SLDW_BUSY, 0);
    // This thumb moves only as far as the partner could. In the range 0 to 100, moving from 20 to
    // 50 with the partner at 90 asks it for 120, it stops at 100, and this thumb goes to 20 + 10 =
    // 30.
    pos = old + (Word(hwnd, PosOffset(other)) - f);
  }
  // A partner already at its limit does not move, which brings pos back to old.
  if (pos == old) return;
  int oldPixel = Word(hwnd, PixelOffset(thumb));
  SetWord(hwnd, PosOffset(thumb), pos);
  int pixel = ValueToPixel(g, min, max, pos);
  SetWord(hwnd, PixelOffset(thumb), pixel);
  // While SLDW_NOTIFY is 0 the values are stored without scrolling or reporting.
  if (!Word(hwnd, SLDW_NOTIFY)) return;
  // A slider without SLDS_STEREO has no second thumb to show or report.
  if (thumb == 2 && !g.stereo) return;
  RECT oldRect = ThumbRect(g, thumb, oldPixel);
  int d = pixel - oldPixel;
  // Shifts the thumb's pixels and invalidates the uncovered strip, which UpdateWindow repaints at
  // once. The new pixel has to be stored by now because PaintSlider reads it. The parent hears
  // last, so a query from its handler gets the new position.
  ScrollWindow(hwnd, g.horizontal ? d : 0, g.horizontal ? 0 : d, &oldRect, &g.slider);
  UpdateWindow(hwnd);
  Notify(hwnd, g.stereo ? (thumb == 1 ? SLDN_POS1CHANGED : SLDN_POS2CHANGED) : SLDN_POSCHANGED);
}

void SetRange(HWND hwnd, LPARAM range) {
  SetWord(hwnd, SLDW_NOTIFY, 0);
  SetWindowLong(hwnd, SLDW_RANGE, (LONG)range);
  bool stereo = GeometryOf(hwnd).stereo;
  for (int thumb = 1; thumb <= (stereo ? 2 : 1); ++thumb) {
    int pos = Word(hwnd, PosOffset(thumb));
    // Storing pos + 1 makes the stored value differ, so SetThumbPos does not stop at its equality
    // check. With position 20 and a new range of 50 to 100, 21 is stored and 20 is then clamped to
    // 50.
    SetWord(hwnd, PosOffset(thumb), pos + 1);
    SetThumbPos(hwnd, thumb, pos, false);
  }
  // Setting a position again does nothing when its clamped value equals the stored one, which
  // would leave the thumb at the old range's pixel: both pixels follow the new range.
  StorePixel(hwnd, 1);
  StorePixel(hwnd, 2);
  InvalidateRect(hwnd, nullptr, FALSE);
  SetWord(hwnd, SLDW_NOTIFY, 1);
}

// Right and bottom are exclusive, so a point on the line where two stereo thumbs meet belongs to
// one of them.
bool PtIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void TrackThumb(HWND hwnd, UINT msg, LPARAM lParam) {
  POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  Geometry g = GeometryOf(hwnd);
  int thumb = 0;
  if (PtIn(ThumbRect(g, 1, Word(hwnd, SLDW_THUMB1)), pt))
    thumb = 1;
  else if (g.stereo && PtIn(ThumbRect(g, 2, Word(hwnd, SLDW_THUMB2)), pt))
    thumb = 2;
  if (!thumb) return;
  if (msg == WM_LBUTTONDBLCLK) {
    Notify(hwnd, thumb == 1 ? SLDN_DBLCLK1 : SLDN_DBLCLK2);
    return;
  }
  int nearEdge = g.horizontal ? g.slider.left : g.slider.top;
  int farEdge = g.horizontal ? g.slider.right : g.slider.bottom;
  int last = Word(hwnd, PixelOffset(thumb));
  // Where the thumb was gripped, kept so that it does not jump to the cursor: pressed at 57 with
  // the thumb at 50 the offset is 7, and a cursor at 60 gives pixel 53.
  int offset = (g.horizontal ? pt.x : pt.y) - last;
  SetCapture(hwnd);
  // Polls the mouse inside this call until both buttons are up. IsWindow ends the loop if the
  // parent destroys the slider while handling a notification.
  do {
    POINT c;
    GetCursorPos(&c);
    ScreenToClient(hwnd, &c);
    int pixel = (g.horizontal ? c.x : c.y) - offset;
    if (pixel > farEdge - kThumbLength) pixel = farEdge - kThumbLength;
    // Checked last, so the near edge wins when the slider is shorter than the thumb.
    if (pixel < nearEdge) pixel = nearEdge;
    if (pixel == last) {
      Yield();
    } else {
      int min, max;
      RangeOf(hwnd, &min, &max);
      // Goes through the message, so clamping and the lock apply. On a horizontal slider 121 wide
      // with range 0 to 100, the far pixel 100 gives 100 * 100 / 99 = 101, which SetThumbPos
      // clamps to 100.
      SendMessage(hwnd, SetMessage(thumb), (WPARAM)(WORD)PixelToValue(g, min, max, pixel - nearEdge), 0);
    }
    UpdateWindow(hwnd);
    // Remembers the pixel the cursor asked for, not the thumb's own, which follows the whole value
    // and may differ.
    last = pixel;
  } while ((GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0) && IsWindow(hwnd));
  ReleaseCapture();
}

}  // namespace
}  // namespace glidebar

using namespace glidebar;

LRESULT CALLBACK SLIDERWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetWord(hwnd, SLDW_NOTIFY, 0);
      SetWord(hwnd, SLDW_LOCK, 0);
      SetWord(hwnd, SLDW_BUSY, 0);
      // The range comes first because positions are clamped against it.
      SendMessage(hwnd, SLDM_SETRANGE, 0, MAKELONG(0, 100));
      SendMessage(hwnd, SLDM_SETPOS, 0, 0);
      SendMessage(hwnd, SLDM_SETPOS2, 0, 0);
      SetWord(hwnd, SLDW_NOTIFY, 1);
      return 0;
    case WM_PAINT:
      PaintSlider(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TrackThumb(hwnd, msg, lParam);
      return 0;
    case SLDM_SETRANGE:
      SetRange(hwnd, lParam);
      return 0;
    case SLDM_GETRANGE:
      return (LRESULT)(DWORD)GetWindowLong(hwnd, SLDW_RANGE);
    case SLDM_SETPOS:
    case SLDM_SETPOS2:
      SetThumbPos(hwnd, msg == SLDM_SETPOS ? 1 : 2, (short)LOWORD(wParam), true);
      return 0;
    case SLDM_GETPOS:
      return Word(hwnd, SLDW_POS1);
    case SLDM_GETPOS2:
      return Word(hwnd, SLDW_POS2);
    case SLDM_SETLOCK:
      // Any nonzero value locks. The thumbs stay where they are, and from then on their distance
      // is kept.
      SetWord(hwnd, SLDW_LOCK, (WORD)wParam);
      return 0;
    case SLDM_GETLOCK:
      return (WORD)GetWindowWord(hwnd, SLDW_LOCK);
    case SLDM_SNAPVALUE: {
      Geometry g = GeometryOf(hwnd);
      int min, max;
      RangeOf(hwnd, &min, &max);
      int value = (short)LOWORD(wParam);
      // Gives the value a thumb dropped at this value's pixel would report. On a horizontal slider
      // 121 wide with range 0 to 1000, 507 falls on pixel 50, which reads back as 50 * 1000 / 99 =
      // 505.
      return PixelToValue(g, min, max, ValueToPixel(g, min, max, value));
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
