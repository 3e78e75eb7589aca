/*
 * Drives the preview window with mouse messages and checks its selection frame, its pixels and the
 * notices it sends to its parent. The fixture makes a parent whose window procedure records
 * notices in a global list, and puts a 100 x 80 view inside it. Tests place the frame with
 * MoveFrame, send press, move and release messages in client coordinates, then compare the frame's
 * position, the recorded notices or a full copy of the surface.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filters/framework/preview/CPreviewWnd.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

namespace {

struct Notice {
  WPARAM id;
  // Only the low 16 bits of the window handle fit here, so tests compare against a handle cut down
  // the same way.
  WORD hwnd;
  WORD code;
};
// Global because the window procedure is a plain function with no fixture to reach; the fixture's
// constructor empties it so that notices don't carry over between tests.
std::vector<Notice> g_notices;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PREVIEWNOTIFY) {
    g_notices.push_back(Notice{wParam, LOWORD(lParam), HIWORD(lParam)});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Negative coordinates survive as 16-bit two's complement: -40 is packed as 0xFFD8.
LPARAM At(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

class PreviewWndTest : public ::testing::Test {
 protected:
  PreviewWndTest() {
    g_notices.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "PreviewTestParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("PreviewTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                           nullptr, nullptr);
    created_ = view_.Create(WS_CHILD | WS_VISIBLE, 1100, RECT{10, 10, 110, 90}, CWnd::FromHandle(parent_));
  }
  // This runs before the members are destroyed, so the window goes while view_ and wm_ still
  // exist.
  ~PreviewWndTest() override {
    if (view_.m_hWnd) view_.DestroyWindow();
  }

  // Paints what is pending, then reads the whole client area row by row, 8000 colours in all.
  // Without the update, a comparison could catch the surface half painted.
  std::vector<COLORREF> Surface() {
    UpdateWindow(view_.m_hWnd);
    std::vector<COLORREF> px;
    HDC dc = GetDC(view_.m_hWnd);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) px.push_back(GetPixel(dc, x, y));
    ReleaseDC(view_.m_hWnd, dc);
    return px;
  }

  kv::test::ScopedWindowManager wm_;
  HWND parent_ = nullptr;
  CPreviewWnd view_;
  BOOL created_ = FALSE;
};

TEST_F(PreviewWndTest, TheXorFrameIsErasedToTheSameSurface) {
  ASSERT_TRUE(created_);
  const std::vector<COLORREF> before = Surface();
  view_.MoveFrame(RECT{20, 20, 60, 50});
  const std::vector<COLORREF> framed = Surface();
  EXPECT_NE(framed, before);
  view_.MoveFrame(RECT{30, 25, 70, 55});  // moved: the old place is erased
  // The empty rectangle erases the frame without drawing a new one.
  view_.MoveFrame(RECT{0, 0, 0, 0});
  EXPECT_EQ(Surface(), before);
}

// The later move to (50, 50) lies inside the frame, yet must not pick it up, since the press was
// outside. The release adds no second notice either.
TEST_F(PreviewWndTest, APressOutsideTheFrameNotifiesButStartsNoDrag) {
  ASSERT_TRUE(created_);
  view_.MoveFrame(RECT{20, 20, 60, 50});
  SendMessage(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_FALSE(view_.Dragging());
  SendMessage(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(50, 50));
  SendMessage(view_.m_hWnd, WM_LBUTTONUP, 0, At(50, 50));
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].id, 1100u);
  EXPECT_EQ(g_notices[0].code, PREVIEW_BUTTONDOWN);
  EXPECT_EQ(g_notices[0].hwnd, static_cast<WORD>(reinterpret_cast<uintptr_t>(view_.m_hWnd)));
  EXPECT_EQ(view_.Frame().left, 20);
  EXPECT_EQ(view_.Frame().top, 20);
}

TEST_F(PreviewWndTest, DraggingStopsFlushWithTheEdgesAndEndsWithCodeOne) {
  ASSERT_TRUE(created_);
  const std::vector<COLORREF> before = Surface();
  view_.MoveFrame(RECT{20, 20, 60, 50});
  // Each move shifts the frame by the distance from the previous mouse position, then holds it
  // inside the view. From (30, 30) to x = 0 the left edge would be 20 - 30 = -10 and stops at 0;
  // the next move to x = 10 adds 10 to that, giving 10. On the right the limit is 100 - 40 = 60,
  // at the bottom 80 - 30 = 50.
  struct Case {
    int x, y;                                 // the mouse, starting from (30, 30)
    RECT frame;                               // where the frame is then
  } cases[] = {{0, 30, {0, 20, 40, 50}},      // past the left edge: flush with it
               {10, 30, {10, 20, 50, 50}},    // back inside
               {200, 30, {60, 20, 100, 50}},  // past the right edge
               {200, -40, {60, 0, 100, 30}},  // past the top
               {200, 300, {60, 50, 100, 80}}};
  SendMessage(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
  EXPECT_TRUE(view_.Dragging());
  for (const Case& c : cases) {
    SendMessage(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(c.x, c.y));
    EXPECT_EQ(view_.Frame().left, c.frame.left) << c.x << "," << c.y;
    EXPECT_EQ(view_.Frame().top, c.frame.top) << c.x << "," << c.y;
    EXPECT_EQ(view_.Frame().right, c.frame.right) << c.x << "," << c.y;
    EXPECT_EQ(view_.Frame().bottom, c.frame.bottom) << c.x << "," << c.y;
  }
  SendMessage(view_.m_hWnd, WM_LBUTTONUP, 0, At(200, 300));
  EXPECT_FALSE(view_.Dragging());
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[0].code, PREVIEW_BUTTONDOWN);
  EXPECT_EQ(g_notices[1].code, PREVIEW_DRAGEND);
  // With the frame gone, a remnant from one of the drag steps would show as a difference.
  view_.MoveFrame(RECT{0, 0, 0, 0});
  EXPECT_EQ(Surface(), before);
}

}  // namespace
