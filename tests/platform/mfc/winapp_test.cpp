// CWinApp: the message loop with idle processing and PreTranslateMessage, the main window's end,
// the profile helpers and the application's names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/profile_seam.h"
#include "platform/testsupport/user_seam.h"
#include "tests/platform/kernel/test_dir.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

// Records the messages dispatched to it, in order, for comparison with what was posted.
// CEatingFrame inherits the list and the map.
class CLoopWnd : public CWnd {
 public:
  std::vector<std::string> got;

 protected:
  afx_msg LRESULT OnPing(WPARAM, LPARAM) {
    got.push_back("ping");
    return 0;
  }
  afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { got.push_back("key " + std::to_string(nChar)); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoopWnd, CWnd)
ON_MESSAGE(WM_USER + 1, OnPing)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// A frame that takes F2 before the window it was meant for.
class CEatingFrame : public CLoopWnd {
 public:
  // TRUE tells the loop that the message is dealt with, so it is not dispatched; FALSE lets it go
  // on. The frame is asked about messages posted to its child too.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
      got.push_back("eaten F2");
      return TRUE;
    }
    return FALSE;
  }
};

class WinAppTest : public WindowTest {};

TEST_F(WinAppTest, RunIdlesWhenTheQueueIsEmptyAndEndsWithTheQuitCode) {
  CEatingFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Loop", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  CLoopWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, 1));
  App().m_pMainWnd = &frame;
  std::vector<LONG> idles;
  // The lambda holds references to this test's locals. The fixture's destructor clears onIdle, so
  // the application object, which outlives the test, does not keep them.
  App().onIdle = [&](LONG lCount) {
    idles.push_back(lCount);
    // The push comes first, so the size is 1 in the first call only and the three messages are
    // posted once.
    if (idles.size() == 1) {
      ::PostMessage(child.m_hWnd, WM_USER + 1, 0, 0);
      ::PostMessage(child.m_hWnd, WM_KEYDOWN, VK_F2, 1);  // the frame takes it on the way
      ::PostMessage(child.m_hWnd, WM_KEYDOWN, VK_F3, 1);
    }
    // A count of 1 means that the queue was still empty after an idle call with 0. The 7 becomes
    // Run()'s result.
    if (lCount == 1) ::PostQuitMessage(7);
    // The qualified name matters: a plain OnIdle() call would come back into this lambda without
    // end.
    return App().CWinApp::OnIdle(lCount);
  };
  EXPECT_EQ(App().Run(), 7);
  EXPECT_EQ(idles, (std::vector<LONG>{0, 0, 1}));  // idle, three messages, idle again to the end
  // VK_F3 is 0x72, which is 114. F2 is missing because the frame took it.
  EXPECT_EQ(child.got, (std::vector<std::string>{"ping", "key 114"}));
  EXPECT_EQ(frame.got, std::vector<std::string>{"eaten F2"});
}

TEST_F(WinAppTest, TheMainWindowGoingEndsTheLoop) {
  // It must come from the heap, since the frame deletes itself when its window ends. The pointer
  // is dead after DestroyWindow().
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Main"));
  App().m_pMainWnd = frame;
  MSG msg;
  // No quit message may be waiting yet; otherwise the last check could pass without the window's
  // end having posted one.
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  frame->DestroyWindow();  // and the frame deletes itself
  EXPECT_EQ(App().m_pMainWnd, nullptr);
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WinAppTest, WinMainRunsTheProgramsApplication) {
  // Without a main window the loop ends at once, with ExitInstance's code.
  EXPECT_EQ(AfxWinMain(nullptr, nullptr, const_cast<LPSTR>("clip.avi"), SW_SHOWMAXIMIZED), 0);
  EXPECT_STREQ(App().m_lpCmdLine, "clip.avi");
  EXPECT_EQ(App().m_nCmdShow, SW_SHOWMAXIMIZED);
  EXPECT_EQ(App().m_hInstance, kv::ModuleStateOf(nullptr)->instance);
}

TEST_F(WinAppTest, NamesAndTheProfile) {
  EXPECT_STREQ(App().m_pszAppName, "Window Tests");  // the program's AFX_IDS_APP_TITLE
  EXPECT_STREQ(App().m_pszExeName, "mfc_window_tests");
  EXPECT_STREQ(App().m_pszProfileName, "MFC_WINDOW_TESTS.INI");
  EXPECT_EQ(AfxGetApp(), &App());
  EXPECT_STREQ(AfxGetAppName(), "Window Tests");

  kvtest::TestDir dir;
  // Sends the profile file into the test's own directory, so it must stand before the first
  // profile call. Being declared after dir, it is undone before dir goes.
  kv::test::ScopedWindowsDirectory windows(dir.path());
  EXPECT_EQ(App().GetProfileInt("Settings", "PreviewRate", 15), 15u);
  EXPECT_STREQ(App().GetProfileString("Settings", "CapturePath", "none"), "none");
  EXPECT_TRUE(App().WriteProfileInt("Settings", "PreviewRate", -1));
  std::string longValue(5000, 'x');  // longer than any fixed buffer
  EXPECT_TRUE(App().WriteProfileString("Settings", "CapturePath", longValue.c_str()));
  EXPECT_STREQ(App().GetProfileString("Settings", "CapturePath"), longValue.c_str());
  EXPECT_EQ(dir.Read("MFC_WINDOW_TESTS.INI"), "[Settings]\nPreviewRate=-1\nCapturePath=" + longValue + "\n");
  EXPECT_EQ(App().GetProfileInt("Settings", "PreviewRate", 15), 0u);  // a negative value reads as 0
}

TEST_F(WinAppTest, TheWaitCursorIsCountedAndRestored) {
  ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
  CCmdTarget target;
  // The count runs 1, 2, 1, 0. The cross is kept from the first call and comes back only when the
  // count reaches 0.
  target.BeginWaitCursor();
  target.BeginWaitCursor();
  EXPECT_EQ(kv::test::StockCursorId(kv::test::CurrentCursor()), 32514);  // IDC_WAIT
  target.EndWaitCursor();
  EXPECT_EQ(kv::test::StockCursorId(kv::test::CurrentCursor()), 32514);  // still one to go
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // Shows the wait cursor again after other code has set the arrow. The count stays 1, so a single
  // EndWaitCursor() still brings back the cross.
  target.RestoreWaitCursor();
  EXPECT_EQ(kv::test::StockCursorId(kv::test::CurrentCursor()), 32514);
  target.EndWaitCursor();
  EXPECT_EQ(kv::test::StockCursorId(kv::test::CurrentCursor()), 32515);  // the cursor from before
  target.EndWaitCursor();                                                // one end too many changes nothing
  EXPECT_EQ(App().m_nWaitCursorCount, 0);
}

TEST_F(WinAppTest, CenterWindowCentresOverTheOwnerOrParentWithinTheArea) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  struct Case {
    const char* what;
    DWORD style;
    CWnd* parentOrOwner;
    CRect start;
    CPoint topLeft;  // screen coordinates for pop-ups, the parent's client coordinates for children
  };
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // The owner covers x 100 to 500 and y 100 to 400, so its centre is (300, 250); less half of 100
  // by 50 that gives (250, 225). In client coordinates the centre is (200, 150), giving (150,
  // 125). The 500 by 400 child would land at (-50, -50) and is held at (0, 0).
  const Case cases[] = {
      {"pop-up over its owner", WS_POPUP, &owner, CRect(0, 0, 100, 50), CPoint(250, 225)},
      {"pop-up without owner, on the screen", WS_POPUP, nullptr, CRect(0, 0, 100, 50),
       CPoint(cx / 2 - 50, cy / 2 - 25)},
      {"child in its parent", WS_CHILD, &owner, CRect(0, 0, 100, 50), CPoint(150, 125)},
      {"child larger than its parent stays at the top left", WS_CHILD, &owner, CRect(0, 0, 500, 400), CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", c.style, c.start.left, c.start.top, c.start.Width(), c.start.Height(),
                             c.parentOrOwner ? c.parentOrOwner->m_hWnd : nullptr, nullptr));
    wnd.CenterWindow();
    CRect r;
    wnd.GetWindowRect(&r);
    // GetWindowRect() reports screen coordinates, while the table gives children in the parent's
    // client coordinates.
    if (c.style & WS_CHILD) owner.ScreenToClient(&r);
    EXPECT_TRUE(r.TopLeft() == c.topLeft) << c.what << ": " << r.left << "," << r.top;
    EXPECT_EQ(r.Size(), c.start.Size()) << c.what;
  }
}

TEST_F(WinAppTest, StringsAndFormattingOfTheCurrentModule) {
  CString s;
  EXPECT_TRUE(s.LoadString(500));
  EXPECT_STREQ(s, "The program's own prompt");
  // A failed load empties the string; the text loaded before does not survive it.
  EXPECT_FALSE(s.LoadString(12345));
  EXPECT_STREQ(s, "");
  AfxFormatString2(s, 501, "1", "%2");  // an argument is not formatted again
  EXPECT_STREQ(s, "Range 1 to %2");
  // The fixture's script answers IDOK to a box no case expects, even one with Yes and No buttons,
  // so the recorded text and style are what count here.
  EXPECT_EQ(AfxMessageBox(500, MB_YESNO), IDOK);
  EXPECT_EQ(boxes_.Calls().back().text, "The program's own prompt");
  EXPECT_EQ(boxes_.Calls().back().style, static_cast<UINT>(MB_YESNO));
}

}  // namespace
}  // namespace mfctest
