// Pixels on the screen surface: background erasing with the class brush, clipping of children and
// siblings, the update region, exposure after a move, scrolling, the caret and the frame.
#include "platform/gdi/gdi.h"
#include "platform/screen/surface.h"
#include "platform/testsupport/screen_seam.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

// Checks drawing by reading pixels back from the screen surface after windows are created, moved,
// filled or scrolled. Most tests pump first, so that the initial erase and paint are finished,
// then make one change and look at points chosen inside and outside the affected area. Surface
// pixels are 0xRRGGBB while a COLORREF holds red in its low byte, so system colours pass through
// RgbFromColorRef before they are compared.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGrey = 0xC0C0C0, kBlue = 0x0000FF;

// Adds a class whose background is button-face grey, so its windows stand out from the white
// recorder windows without any paint code.
class Painting : public UserTest {
 protected:
  Painting() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // A class brush may be a system colour index plus one; the offset keeps index 0 apart from a
    // null brush.
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "GreyPane";
    RegisterClass(&wc);
  }
  ~Painting() override { UnregisterClass("GreyPane", nullptr); }

  HWND Grey(HWND parent, int x, int y, int cx, int cy, DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindow("GreyPane", "", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
  }
  // Draws through GetDC, outside the paint cycle, so the pixels change at once and only the
  // window's own clipping limits them. The brush is never selected into the DC and can be deleted
  // before the release.
  static void Fill(HWND hwnd, COLORREF color) {
    HDC dc = GetDC(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(hwnd, dc);
  }
};

TEST_F(Painting, ClassBrushErasesAndMovingExposesTheDesktop) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(110, 110), kWhite);
  // The window covered 100 to 150 and now covers 300 to 350, so 110,110 belongs to the desktop and
  // 310,110 to the window.
  MoveWindow(w, 300, 100, 50, 50, TRUE);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(110, 110), kv::screen::RgbFromColorRef(GetSysColor(COLOR_BACKGROUND)));
  EXPECT_EQ(ScreenPixel(310, 110), kWhite);
}

TEST_F(Painting, ChildrenAreClippedOnlyWithClipChildren) {
  for (bool clip : {true, false}) {
    SCOPED_TRACE(clip);
    HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), 0, 0, 200, 100);
    Grey(top, 20, 20, 40, 40);
    PumpMessages();
    EXPECT_EQ(ScreenPixel(30, 30), kGrey);
    // The child at 20 to 60 is already painted. Filling the parent spares it only when
    // WS_CLIPCHILDREN is set; otherwise red runs over it.
    Fill(top, RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(10, 10), kRed);
    EXPECT_EQ(ScreenPixel(30, 30), clip ? kGrey : kRed);
    DestroyWindow(top);
  }
}

TEST_F(Painting, SiblingsAreClippedWithClipSiblings) {
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND upper = Grey(top, 0, 0, 50, 50);
  HWND lower = Grey(top, 25, 25, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  // The sibling created first lies on top, and the pixel checks rely on that. The two overlap from
  // 25 to 50, so 30,30 is shared and 60,60 belongs to the lower one alone.
  ASSERT_EQ(GetWindow(upper, GW_HWNDNEXT), lower);
  PumpMessages();
  Fill(lower, RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(30, 30), kGrey);  // under the upper sibling
  EXPECT_EQ(ScreenPixel(60, 60), kRed);
}

TEST_F(Painting, BeginPaintDrawsOnlyInTheUpdateRegion) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // The first paint covers the whole window and has to happen before the handler is installed, or
  // everything would turn blue.
  PumpMessages();
  SetRecorderHandler(w, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // The fill asks for the full client area on purpose; the DC from BeginPaint cuts it down to
    // the invalid 10 to 20 square.
    RECT all{0, 0, 100, 100};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, b);
    DeleteObject(b);
    // The BeginPaint and EndPaint pair validates the region. Without it WM_PAINT would be
    // generated again and again.
    EndPaint(h, &ps);
    return 0;
  });
  RECT part{10, 10, 20, 20};
  InvalidateRect(w, &part, FALSE);
  PumpMessages();
  EXPECT_EQ(ScreenPixel(15, 15), kBlue);
  EXPECT_EQ(ScreenPixel(25, 15), kWhite);
}

TEST_F(Painting, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  HDC dc = GetDC(w);
  RECT block{10, 10, 14, 14};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &block, red);
  DeleteObject(red);
  ReleaseDC(w, dc);
  // The block at 10 to 14 moves to 15 to 19. Pixel 16 is therefore red, while pixel 11 now shows
  // what stood at 6, which is white.
  ScrollWindow(w, 5, 0, nullptr, nullptr);
  EXPECT_EQ(ScreenPixel(16, 11), kRed);
  EXPECT_EQ(ScreenPixel(11, 11), kWhite);
  RECT u;
  // Read before any pump, because painting would validate the uncovered strip from 0 to 5.
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, 5);
  EXPECT_EQ(u.bottom, 100);
}

TEST_F(Painting, RedrawStylesDecideWhatASizeChangeRepaints) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Redraw";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND top = TopLevel("top", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300);
  HWND whole = CreateWindow("Redraw", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
  HWND strip = Grey(top, 200, 0, 100, 100);
  PumpMessages();
  // Both children grow from 100 to 120 wide. Only the class with the redraw styles invalidates its
  // whole area; the other invalidates 100 to 120.
  MoveWindow(whole, 0, 0, 120, 100, TRUE);
  MoveWindow(strip, 200, 0, 120, 100, TRUE);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(whole, &u, FALSE));
  EXPECT_EQ(u.left, 0);  // all of it
  EXPECT_EQ(u.right, 120);
  ASSERT_TRUE(GetUpdateRect(strip, &u, FALSE));
  EXPECT_EQ(u.left, 100);  // only what was added
  EXPECT_EQ(u.right, 120);
  // Without the repaint flag nothing is invalidated.
  PumpMessages();
  // The pump before this emptied the update region, so a region found afterwards could only come
  // from this move.
  MoveWindow(strip, 200, 0, 140, 100, FALSE);
  EXPECT_FALSE(GetUpdateRect(strip, &u, FALSE));
  // A class cannot be unregistered while a window still uses it.
  DestroyWindow(whole);
  UnregisterClass("Redraw", nullptr);
}

TEST_F(Painting, OwnDCsKeepTheirState) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Owned";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("Owned", "", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(w);
  SetTextColor(dc, RGB(1, 2, 3));
  ReleaseDC(w, dc);
  HDC again = GetDC(w);
  // CS_OWNDC gives the window one private DC, so releasing it resets nothing and the next GetDC
  // returns the same handle with its text colour intact.
  EXPECT_EQ(again, dc);
  EXPECT_EQ(GetTextColor(again), RGB(1, 2, 3));
  ReleaseDC(w, again);
  // The DC follows its window.
  MoveWindow(w, 200, 100, 50, 50, TRUE);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 5, 5};
  // Uses the handle from before the move. Client 0,0 now lies at screen 200,100, so the fill
  // covers 201,101.
  FillRect(dc, &r, red);
  DeleteObject(red);
  EXPECT_EQ(ScreenPixel(201, 101), kRed);
  // GetDC(NULL) draws anywhere on the screen.
  HDC screen = GetDC(nullptr);
  RECT s{600, 600, 610, 610};
  // FillRect also accepts a system colour index plus one in place of a real brush, and there is
  // nothing to delete afterwards.
  FillRect(screen, &s, (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ScreenPixel(605, 605), kGrey);
  DestroyWindow(w);
  UnregisterClass("Owned", nullptr);
}

TEST_F(Painting, CaretBlinksOnTheClockAndRestoresThePixels) {
  HWND w = TopLevel("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  PumpMessages();
  // The caret is 2 wide and 10 high. At 20,20 its far corner is 21,29, the point checked later to
  // show that the whole block is drawn.
  CreateCaret(w, nullptr, 2, 10);
  SetCaretPos(20, 20);
  EXPECT_EQ(ScreenPixel(20, 20), kWhite);  // created hidden
  ShowCaret(w);
  EXPECT_EQ(ScreenPixel(20, 20), 0u);  // inverted
  EXPECT_TRUE(CaretState().on);
  // One blink time turns the caret off and a second turns it on again; the pump delivers each
  // blink.
  clock.Advance(GetCaretBlinkTime());
  PumpMessages();
  EXPECT_EQ(ScreenPixel(20, 20), kWhite);
  clock.Advance(GetCaretBlinkTime());
  PumpMessages();
  EXPECT_EQ(ScreenPixel(21, 29), 0u);
  // Moving a visible caret first restores the pixels at the old place, then draws at the new one
  // without waiting for a blink.
  SetCaretPos(50, 50);
  EXPECT_EQ(ScreenPixel(21, 29), kWhite);
  EXPECT_EQ(ScreenPixel(50, 50), 0u);
  HideCaret(w);
  EXPECT_EQ(ScreenPixel(50, 50), kWhite);
  EXPECT_FALSE(CaretState().shown);
  DestroyCaret();
  EXPECT_EQ(CaretState().owner, nullptr);
}

TEST_F(Painting, CaptionShowsActivation) {
  TopLevel("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  PumpMessages();
  const int f = GetSystemMetrics(SM_CXFRAME), size = GetSystemMetrics(SM_CXSIZE);
  // This point lies past the frame and the system menu box, and close to the top, so it hits bare
  // caption and no title text or button.
  POINT caption{f + size + 4, f + 3};
  EXPECT_EQ(ScreenPixel(caption.x, caption.y), kv::screen::RgbFromColorRef(GetSysColor(COLOR_ACTIVECAPTION)));
  HWND other = TopLevel("other", WS_POPUP | WS_VISIBLE, 500, 500, 50, 50);
  ASSERT_EQ(GetActiveWindow(), other);
  // There is no pump before this check: losing activation must repaint the caption right away.
  EXPECT_EQ(ScreenPixel(caption.x, caption.y), kv::screen::RgbFromColorRef(GetSysColor(COLOR_INACTIVECAPTION)));
  EXPECT_EQ(ScreenPixel(0, 100), 0u);  // the black outline of the frame
  EXPECT_EQ(ScreenPixel(2, 100), kGrey);
}

}  // namespace
}  // namespace kv::test
