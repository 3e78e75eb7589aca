// Exceptions that escape message handlers are caught at the window procedure, reported and
// deleted; exceptions a handler catches itself (TRY/CATCH) never get that far.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/user_seam.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

class CThrowing : public CWnd {
 public:
  int what = 0;
  int paints = 0;
  bool caughtInside = false;

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) {
    switch (what) {
      case 0:
        AfxThrowFileException(CFileException::fileNotFound, 2, "gone.avi");
      case 1:
        AfxThrowMemoryException();
      case 2:
        throw std::bad_alloc();
      case 3:
        AfxThrowUserException();
      case 4:
        AfxThrowResourceException();
      default:
        // The Part's own frame: TRY/CATCH around a call that throws.
        TRY { AfxThrowFileException(CFileException::accessDenied); }
        CATCH(CFileException, e) { caughtInside = e->m_cause == CFileException::accessDenied; }
        END_CATCH
    }
  }
  afx_msg void OnPaint() {
    ++paints;
    AfxThrowNotSupportedException();
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (lpcs->lpszName && std::string(lpcs->lpszName) == "fail") AfxThrowMemoryException();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowing, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_CREATE()
END_MESSAGE_MAP()

class ExceptionTest : public WindowTest {};

TEST_F(ExceptionTest, TheWindowProcedureReportsAndDeletesWhatEscapes) {
  CThrowing wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "ok", WS_OVERLAPPED, 0, 0, 60, 40, nullptr, nullptr));
  struct Case {
    int what;
    const char* reported;  // null: nothing shown
  };
  const Case cases[] = {
      {0, "A file error occurred."},
      {1, "Out of memory."},
      {2, "Out of memory."},  // the C++ allocation failure counts as the class library's
      {3, nullptr},           // the user has been told already
      {4, "A required resource was unavailable."},
      {5, nullptr},  // caught by the handler itself
  };
  for (const Case& c : cases) {
    wnd.what = c.what;
    size_t before = boxes_.Calls().size();
    EXPECT_EQ(wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
    if (!c.reported) {
      EXPECT_EQ(boxes_.Calls().size(), before) << c.what;
      continue;
    }
    ASSERT_EQ(boxes_.Calls().size(), before + 1) << c.what;
    EXPECT_EQ(boxes_.Calls().back().text, c.reported);
    EXPECT_EQ(boxes_.Calls().back().caption, "Window Tests");
    EXPECT_EQ(boxes_.Calls().back().style, static_cast<UINT>(MB_ICONSTOP));
  }
  EXPECT_TRUE(wnd.caughtInside);
  EXPECT_TRUE(::IsWindow(wnd.m_hWnd));  // the window carries on
}

TEST_F(ExceptionTest, AFailingPaintDoesNotRepeatAndAFailingCreateMakesNoWindow) {
  CThrowing wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "ok", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  kv::test::PumpMessages();
  wnd.paints = 0;
  size_t before = boxes_.Calls().size();
  wnd.Invalidate();
  kv::test::PumpMessages();
  EXPECT_EQ(wnd.paints, 1);  // the window was validated, so no paint comes again
  EXPECT_EQ(boxes_.Calls().size(), before + 1);
  EXPECT_EQ(boxes_.Calls().back().text, "An unsupported operation was attempted.");

  CThrowing failing;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, "fail", WS_OVERLAPPED, 0, 0, 60, 40, nullptr, nullptr));
  EXPECT_EQ(failing.m_hWnd, nullptr);
  EXPECT_EQ(boxes_.Calls().back().text, "Out of memory.");
}

}  // namespace
}  // namespace mfctest
