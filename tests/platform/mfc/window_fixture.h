// The fixture of the window tests: a clean window manager, message boxes answered from a script,
// the test program's application set up as AfxWinMain would, and the class library's temporary
// objects freed after each case.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

namespace mfctest {

// The test program's application object (test_app.cpp): a command target at the end of every
// frame's route, with hooks for the message loop's overridables.
class CTestApp : public CWinApp {
 public:
  CTestApp() = default;
  std::vector<std::string> log;  // the handlers that ran
  std::function<BOOL(LONG)> onIdle;
  BOOL OnIdle(LONG lCount) override { return onIdle ? onIdle(lCount) : CWinApp::OnIdle(lCount); }

 protected:
  afx_msg void OnAll() { log.push_back("app"); }
  afx_msg void OnAppOnly() { log.push_back("app"); }
  afx_msg void OnAppCommand() { log.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};

CTestApp& App();

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    AfxWinInit(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    App().log.clear();
    App().onIdle = nullptr;
    App().m_pMainWnd = nullptr;
    boxes_.AnswerOthers(IDOK);  // a box no case expects never waits for a user
  }
  ~WindowTest() override {
    App().m_pMainWnd = nullptr;
    App().onIdle = nullptr;
    AfxDeleteTempMaps();
  }
  kv::test::ScopedWindowManager wm_;
  kv::test::MessageBoxScript boxes_;
};

}  // namespace mfctest
