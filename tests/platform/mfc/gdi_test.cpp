// The GDI wrappers: CRect's arithmetic, selecting objects into a CDC, bitmaps from the
// program's resources, and the paint and client DCs of a window.
#include <gtest/gtest.h>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/user_seam.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

TEST(CRectTest, Operations) {
  struct Case {
    const char* what;
    CRect got;
    CRect expected;
  };
  CRect r(10, 20, 110, 70);
  CRect moved = r + CPoint(5, -5);
  CRect inflated(r);
  inflated.InflateRect(2, 3);
  CRect deflated(r);
  deflated.DeflateRect(CSize(10, 5));
  CRect normal(50, 40, 10, 0);
  normal.NormalizeRect();
  CRect unionWithEmpty;
  unionWithEmpty.UnionRect(&r, CRect(500, 500, 500, 600));  // an empty rectangle adds nothing
  CRect apart;
  BOOL meets = apart.IntersectRect(&r, CRect(200, 200, 300, 300));
  const Case cases[] = {
      {"offset", moved, CRect(15, 15, 115, 65)},
      {"inflate", inflated, CRect(8, 17, 112, 73)},
      {"deflate", deflated, CRect(20, 25, 100, 65)},
      {"normalize", normal, CRect(10, 0, 50, 40)},
      {"and", r & CRect(100, 0, 200, 30), CRect(100, 20, 110, 30)},
      {"or", r | CRect(0, 0, 5, 5), CRect(0, 0, 110, 70)},
      {"union with empty", unionWithEmpty, r},
      {"apart", apart, CRect(0, 0, 0, 0)},
      {"point and size", CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6)},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.got == c.expected) << c.what;
  EXPECT_FALSE(meets);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_TRUE(r.CenterPoint() == CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right and bottom are outside
  EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
  r.TopLeft() = CPoint(0, 0);
  EXPECT_TRUE(r == CRect(0, 0, 110, 70));
  // Packed points and sizes are signed 16-bit halves.
  EXPECT_TRUE(CPoint(static_cast<DWORD>(MAKELONG(-2, 300))) == CPoint(-2, 300));
  EXPECT_TRUE(CSize(static_cast<DWORD>(MAKELONG(7, -1))) == CSize(7, -1));
  EXPECT_TRUE(CPoint(3, 4) - CPoint(1, 1) == CSize(2, 3));
}

class GdiTest : public WindowTest {};

TEST_F(GdiTest, SelectObjectGivesBackWhatWasSelected) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  HDC screen = ::GetDC(nullptr);
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), 8, 8));
  ::ReleaseDC(nullptr, screen);
  CBitmap* firstBitmap = dc.SelectObject(&bitmap);
  ASSERT_NE(firstBitmap, nullptr);
  EXPECT_TRUE(firstBitmap->IsKindOf(RUNTIME_CLASS(CBitmap)));  // the DC's own 1 x 1 bitmap, wrapped

  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* stock = dc.SelectObject(&red);
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(stock->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_EQ(stock->m_hObject, ::GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(stock), &red);  // the object that owns the pen comes back itself
  CGdiObject* brush = dc.SelectStockObject(NULL_BRUSH);
  EXPECT_EQ(brush->m_hObject, ::GetStockObject(WHITE_BRUSH));

  CBrush blue(RGB(0, 0, 255));
  dc.FillRect(CRect(0, 0, 8, 8), &blue);
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
  dc.SelectObject(firstBitmap);
  EXPECT_TRUE(bitmap.DeleteObject());  // no longer selected: it can go
  EXPECT_EQ(bitmap.m_hObject, nullptr);
}

TEST_F(GdiTest, BitmapResourcesLoadWithTheirSize) {
  CBitmap play;
  ASSERT_TRUE(play.LoadBitmap("playu"));  // resource names compare without case
  BITMAP bm{};
  ASSERT_EQ(play.GetObject(sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 24);
  EXPECT_EQ(bm.bmHeight, 20);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&play);
  EXPECT_EQ(dc.GetPixel(12, 10), RGB(255, 0, 0));
  dc.SelectObject(old);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap("NOSUCH"));
  EXPECT_FALSE(missing.LoadBitmap(42));
}

class CPainted : public CWnd {
 public:
  int paints = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++paints;
    CRect client;
    GetClientRect(&client);
    CBrush green(RGB(0, 255, 0));
    dc.FillRect(client, &green);
    // A client DC inside the paint of the same window works too.
    CClientDC again(this);
    EXPECT_EQ(again.GetPixel(1, 1), RGB(0, 255, 0));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPainted, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(GdiTest, PaintAndClientDCsOfAWindow) {
  CPainted wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr));
  wnd.UpdateWindow();
  EXPECT_EQ(wnd.paints, 1);
  CClientDC dc(&wnd);
  EXPECT_EQ(dc.GetPixel(20, 15), RGB(0, 255, 0));
  EXPECT_FALSE(wnd.GetUpdateRect(nullptr));  // the paint DC validated the window
}

}  // namespace
}  // namespace mfctest
