// System metrics of the classic display (VGA-sized frames, captions, scroll bars) and the classic
// grey colour scheme, every colour one of the 20 static colours of the palette device.
#include <array>

#include "platform/gdi/gdi.h"
#include "platform/screen/screen.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// Answers size and colour queries from fixed constants, the current screen size and one shared
// table of colours. GetSysColor and GetSysColorBrush read the table, while SetSysColors changes
// it, drops the brushes made from the old values and then notifies the windows. Brushes are made
// on first request and kept, so a cached brush must match the colour at its index whenever either
// array is changed.
constexpr int kCaption = 20;  // includes the line under the caption
constexpr int kFrame = 4;
constexpr int kDlgFrame = 4;
constexpr int kScroll = 17;
constexpr int kMenu = 18;
constexpr int kSize = 18;  // caption buttons

// COLOR_ENDCOLORS is itself a valid index, hence the extra element. The array starts zeroed, so an
// index not set below reads as black.
std::array<COLORREF, COLOR_ENDCOLORS + 1> DefaultColors() {
  std::array<COLORREF, COLOR_ENDCOLORS + 1> c{};
  c[COLOR_SCROLLBAR] = RGB(192, 192, 192);
  c[COLOR_BACKGROUND] = RGB(0, 128, 128);
  c[COLOR_ACTIVECAPTION] = RGB(0, 0, 128);
  c[COLOR_INACTIVECAPTION] = RGB(255, 255, 255);
  c[COLOR_MENU] = RGB(255, 255, 255);
  c[COLOR_WINDOW] = RGB(255, 255, 255);
  c[COLOR_WINDOWFRAME] = RGB(0, 0, 0);
  c[COLOR_MENUTEXT] = RGB(0, 0, 0);
  c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
  c[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
  c[COLOR_ACTIVEBORDER] = RGB(192, 192, 192);
  c[COLOR_INACTIVEBORDER] = RGB(192, 192, 192);
  c[COLOR_APPWORKSPACE] = RGB(128, 128, 128);
  c[COLOR_HIGHLIGHT] = RGB(0, 0, 128);
  c[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
  c[COLOR_BTNFACE] = RGB(192, 192, 192);
  c[COLOR_BTNSHADOW] = RGB(128, 128, 128);
  c[COLOR_GRAYTEXT] = RGB(128, 128, 128);
  c[COLOR_BTNTEXT] = RGB(0, 0, 0);
  c[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
  c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
  return c;
}

struct Colors {
  std::array<COLORREF, COLOR_ENDCOLORS + 1> rgb = DefaultColors();
  // Null means not made yet: GetSysColorBrush fills a slot and SetSysColors empties it again.
  std::array<HBRUSH, COLOR_ENDCOLORS + 1> brush{};
};

Colors& C() {
  static Colors* c = new Colors;
  return *c;
}

}  // namespace

bool SwappedButtons();

}  // namespace kv::user

using namespace kv::user;

int GetSystemMetrics(int index) {
  int cx = kv::screen::Width(), cy = kv::screen::Height();
  switch (index) {
    case SM_CXSCREEN:
      return cx;
    case SM_CYSCREEN:
      return cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return kScroll;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDlgFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return kMenu;
    case SM_CXFULLSCREEN:
      return cx;
    case SM_CYFULLSCREEN:
      // The screen height less one caption, so a 480-line screen gives 460.
      return cy - kCaption;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_SWAPBUTTON:
      return SwappedButtons() ? 1 : 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      // One caption and the frame above and below it: 20 + 2 * 4 = 28, which leaves no client
      // height.
      return kCaption + 2 * kFrame;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return kSize;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 64;
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return C().rgb[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return nullptr;
  // A reference into the cache, so the assignment below stores the new brush. Callers share this
  // handle and must not delete it.
  HBRUSH& b = C().brush[index];
  if (!b) b = CreateSolidBrush(C().rgb[index]);
  return b;
}

void SetSysColors(int count, const int* elements, const COLORREF* values) {
  if (count <= 0 || !elements || !values) return;
  for (int i = 0; i < count; ++i) {
    int e = elements[i];
    if (e < 0 || e > COLOR_ENDCOLORS) continue;
    // Only the three colour bytes are kept: 0x02000080 is stored as 0x00000080.
    C().rgb[e] = values[i] & 0x00FFFFFF;
    if (HBRUSH old = C().brush[e]) {
      // The slot is emptied so that the next GetSysColorBrush makes a brush in the new colour
      // instead of returning the deleted one.
      C().brush[e] = nullptr;
      DeleteObject(old);
    }
  }
  // Walks a copy, because a window procedure may create or destroy top-level windows while it
  // handles the message.
  std::vector<HWND> tops = Win(Desktop())->children;
  for (HWND h : tops) Send(h, WM_SYSCOLORCHANGE, 0, 0);
  for (HWND h : AllWindowsPreorder(Desktop())) InvalidateFrame(h);
  InvalidateRect(nullptr, nullptr, TRUE);
}

// MessageBeep lives with the message box (msgbox.cpp), which records it for tests.
