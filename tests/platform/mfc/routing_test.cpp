// Command routing through message maps and targets, update-UI results for menu items and
// controls, and the idle update pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/afxpriv.h"
#include "platform/mfc/afxwin.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/menu_seam.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

std::vector<std::string>& Log() { return App().log; }

// A view-like window: it takes commands before its frame, and its base class has handlers of
// its own.
class CViewBase : public CWnd {
 protected:
  afx_msg void OnBaseOnly() { Log().push_back("viewbase"); }
  afx_msg void OnOverridden() { Log().push_back("viewbase"); }
  DECLARE_MESSAGE_MAP()
};

class CTestView : public CViewBase {
 protected:
  afx_msg void OnViewOnly() { Log().push_back("view"); }
  afx_msg void OnAll() { Log().push_back("view"); }
  afx_msg void OnOverridden() { Log().push_back("view"); }
  afx_msg BOOL OnPassOn(UINT nID) {
    Log().push_back("view-ex " + std::to_string(nID));
    return FALSE;
  }
  afx_msg void OnUpdateEnable(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
  afx_msg void OnUpdateDisable(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg void OnUpdateCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  afx_msg void OnUpdateContinue(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
  afx_msg void OnUpdateText(CCmdUI* pCmdUI) { pCmdUI->SetText("Renamed"); }
  afx_msg void OnUpdateRadio(CCmdUI* pCmdUI) { pCmdUI->SetRadio(TRUE); }
  DECLARE_MESSAGE_MAP()
};

// A frame whose route starts at its view, as the application's frames do.
class CTestFrame : public CFrameWnd {
 public:
  CTestView* m_pView = nullptr;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (m_pView && m_pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }

 protected:
  afx_msg void OnAll() { Log().push_back("frame"); }
  afx_msg void OnDisabledCommand() { Log().push_back("frame"); }
  afx_msg void OnRange(UINT nID) { Log().push_back("frame-range " + std::to_string(nID)); }
  afx_msg void OnUpdateCheckAfterView(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CViewBase, CWnd)
ON_COMMAND(104, OnBaseOnly)
ON_COMMAND(105, OnOverridden)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestView, CViewBase)
ON_COMMAND(100, OnViewOnly)
ON_COMMAND(101, OnAll)
ON_COMMAND(105, OnOverridden)
ON_COMMAND_EX(106, OnPassOn)
ON_UPDATE_COMMAND_UI(200, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(201, OnUpdateDisable)
ON_UPDATE_COMMAND_UI(202, OnUpdateCheck)
ON_UPDATE_COMMAND_UI(205, OnUpdateContinue)
ON_UPDATE_COMMAND_UI(206, OnUpdateText)
ON_UPDATE_COMMAND_UI(207, OnUpdateRadio)
ON_UPDATE_COMMAND_UI(304, OnUpdateCheck)
ON_UPDATE_COMMAND_UI(306, OnUpdateText)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(101, OnAll)
ON_COMMAND(102, OnAll)
ON_COMMAND(106, OnAll)
ON_COMMAND(201, OnDisabledCommand)
ON_COMMAND(202, OnAll)
ON_COMMAND_RANGE(110, 119, OnRange)
ON_UPDATE_COMMAND_UI(205, OnUpdateCheckAfterView)
END_MESSAGE_MAP()

class RoutingTest : public WindowTest {
 protected:
  RoutingTest() {
    frame_ = new CTestFrame;  // frames delete themselves when their window goes
    EXPECT_TRUE(
        frame_->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, MAKEINTRESOURCE(400)));
    EXPECT_TRUE(view_.Create(nullptr, "View", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame_, 1));
    frame_->m_pView = &view_;
  }
  ~RoutingTest() override {
    view_.DestroyWindow();
    if (CWnd::FromHandlePermanent(frameWnd())) frame_->DestroyWindow();
  }
  HWND frameWnd() const { return frame_ ? frame_->m_hWnd : nullptr; }
  void Command(UINT id) { ::SendMessage(frame_->m_hWnd, WM_COMMAND, id, 0); }

  CTestFrame* frame_ = nullptr;
  CTestView view_;
};

TEST_F(RoutingTest, CommandsGoToTheFirstTargetOfTheRouteThatHandlesThem) {
  struct Case {
    UINT id;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {100, {"view"}},                  // the view alone
      {101, {"view"}},                  // view, frame and application: the view first
      {102, {"frame"}},                 // frame and application
      {103, {"app"}},                   // the application at the end of the route
      {104, {"viewbase"}},              // through the view's base class map
      {105, {"view"}},                  // a derived class's entry wins over its base's
      {106, {"view-ex 106", "frame"}},  // ON_COMMAND_EX answering FALSE lets the route go on
      {107, {}},                        // nobody
      {112, {"frame-range 112"}},       // a range handler gets the id
      {119, {"frame-range 119"}},
      {120, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    Command(c.id);
    EXPECT_EQ(Log(), c.ran) << "command " << c.id;
  }
}

TEST_F(RoutingTest, ControlNotificationsRouteLikeCommandsAndClickedMatchesTheCommand) {
  // A button's BN_CLICKED (code 0) meets ON_COMMAND of its id; other codes do not.
  CButton button;
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), frame_, 102));
  ::SendMessage(frameWnd(), WM_COMMAND, 102, MAKELPARAM(HandleToWord(button.m_hWnd), BN_CLICKED));
  EXPECT_EQ(Log(), std::vector<std::string>{"frame"});
  Log().clear();
  ::SendMessage(frameWnd(), WM_COMMAND, 102, MAKELPARAM(HandleToWord(button.m_hWnd), BN_DOUBLECLICKED));
  EXPECT_TRUE(Log().empty());
}

TEST_F(RoutingTest, DisabledMenuCommandIsDroppedBeforeItsHandler) {
  Command(201);  // the view's update handler disables it; the frame's command handler never runs
  EXPECT_TRUE(Log().empty());
  Command(202);  // checked but enabled: it runs
  EXPECT_EQ(Log(), std::vector<std::string>{"frame"});
}

UINT StateOf(HMENU menu, int pos) { return GetMenuState(menu, pos, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED); }

TEST_F(RoutingTest, MenuPopupUpdateGivesEachItemItsHandlersState) {
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  constexpr UINT G = MF_GRAYED, C = MF_CHECKED;
  struct Item {
    UINT id;
    const char* text;
    UINT autoState;  // with m_bAutoMenuEnable, starting enabled
    UINT manual;     // without, starting greyed: only update handlers change an item
    const char* textAfter;
  };
  const Item items[] = {
      {200, "Enabled", 0, 0, "Enabled"},        // the handler enables
      {201, "Disabled", G, G, "Disabled"},      // the handler disables
      {202, "Checked", C, G | C, "Checked"},    // the handler checks; the frame handles the command
      {203, "Handled", 0, G, "Handled"},        // no update handler; the application handles it
      {204, "Nobody", G, G, "Nobody"},          // nobody
      {205, "Routed", G | C, G | C, "Routed"},  // the view routes on, the frame checks
      {206, "Old", G, G, "Renamed"},            // new text, no command handler
      {207, "Radio", G | C, G | C, "Radio"},    // the radio mark
      {0xF100, "System", 0, G, "System"},       // system commands are never greyed for want of a handler
  };
  for (const Item& it : items) popup.AppendMenu(MF_STRING, it.id, it.text);
  popup.AppendMenu(MF_SEPARATOR);
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, 204, "Inner");
  popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Sub");  // the pop-up owns it now
  const int count = static_cast<int>(std::size(items));
  const int subPos = count + 1;

  for (BOOL autoEnable : {TRUE, FALSE}) {
    frame_->m_bAutoMenuEnable = autoEnable;
    for (int i = 0; i < count; ++i) {
      popup.EnableMenuItem(i, MF_BYPOSITION | (autoEnable ? MF_ENABLED : MF_GRAYED));
      popup.CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
      popup.ModifyMenu(i, MF_BYPOSITION | MF_STRING | (autoEnable ? MF_ENABLED : MF_GRAYED), items[i].id,
                       items[i].text);
    }
    ::SendMessage(frameWnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, FALSE));
    for (int i = 0; i < count; ++i) {
      const Item& it = items[i];
      EXPECT_EQ(StateOf(popup, i), autoEnable ? it.autoState : it.manual)
          << "item " << it.id << (autoEnable ? " with" : " without") << " auto enable";
      CString text;
      popup.GetMenuString(i, text, MF_BYPOSITION);
      EXPECT_STREQ(text, it.textAfter) << "item " << it.id;
    }
  }
  // A pop-up item is never greyed for want of a handler (its first item has none).
  frame_->m_bAutoMenuEnable = TRUE;
  ::SendMessage(frameWnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, FALSE));
  EXPECT_EQ(StateOf(popup, subPos) & MF_GRAYED, 0u);
  // The system menu is left as it is.
  popup.EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
  ::SendMessage(frameWnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, TRUE));
  EXPECT_EQ(StateOf(popup, 0), G);
}

TEST_F(RoutingTest, MenuBarPopupIsUpdatedAsItOpensAndItsChoiceRoutes) {
  frame_->ShowWindow(SW_SHOW);
  frame_->UpdateWindow();
  kv::test::PumpMessages();
  CMenu* bar = frame_->GetMenu();
  ASSERT_NE(bar, nullptr);
  HMENU edit = ::GetSubMenu(bar->m_hMenu, 0);
  std::vector<UINT> states;
  kv::test::ModalScript script({[&](HWND) {
    kv::test::MenuLoopState loop = kv::test::MenuLoop();
    if (!loop.active || loop.popups.empty()) return false;  // the pop-up is not open yet
    for (int i = 0; i < 3; ++i) states.push_back(StateOf(edit, i));
    std::optional<POINT> item = kv::test::MenuItemPoint(loop.popups.back().window, 0);
    if (item) kv::test::Click(*item);
    return true;
  }});
  std::optional<POINT> title = kv::test::MenuItemPoint(frameWnd(), 0);
  ASSERT_TRUE(title);
  kv::test::Click(*title);
  kv::test::PumpMessages();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(states, (std::vector<UINT>{0, MF_GRAYED, MF_GRAYED}));
  EXPECT_EQ(Log(), std::vector<std::string>{"view"});  // the chosen item's command, routed
}

TEST_F(RoutingTest, AcceleratorsOfTheFrameBecomeRoutedCommands) {
  ASSERT_TRUE(frame_->LoadAccelTable(MAKEINTRESOURCE(400)));
  auto key = [&](int vk) {
    MSG msg{view_.m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, 0, {}};
    return App().PreTranslateMessage(&msg);
  };
  EXPECT_TRUE(key(VK_F5));  // the frame, above the view, takes it
  EXPECT_EQ(Log(), std::vector<std::string>{"view"});
  Log().clear();
  key(VK_F6);  // an accelerator whose command is disabled runs nothing
  EXPECT_TRUE(Log().empty());
  EXPECT_FALSE(key(VK_F7));
}

// A bar of controls that updates them in the idle pass, with the frame as the route's start.
class CTestBar : public CWnd {
 protected:
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    UpdateDialogControls(GetParent(), static_cast<BOOL>(wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

TEST_F(RoutingTest, IdleUpdateSetsBarControlsAndDisablesPushButtonsWithoutHandler) {
  CTestBar bar;
  ASSERT_TRUE(bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 100, 400, 140), frame_, 2));
  struct Control {
    UINT id;
    const char* cls;
    DWORD style;
    BOOL enabled;
    int check;
    const char* text;
  };
  const Control controls[] = {
      {300, "BUTTON", BS_PUSHBUTTON, FALSE, 0, "Push"},    // push button, no handler: greyed
      {301, "BUTTON", BS_PUSHBUTTON, TRUE, 0, "Push"},     // the application handles it
      {302, "BUTTON", BS_AUTOCHECKBOX, TRUE, 0, "Push"},   // check boxes keep their state
      {303, "STATIC", SS_LEFT, TRUE, 0, "Push"},           // not a button: kept
      {304, "BUTTON", BS_AUTOCHECKBOX, TRUE, 1, "Push"},   // update handler checks it
      {306, "BUTTON", BS_OWNERDRAW, FALSE, 0, "Renamed"},  // text set; owner-drawn push: greyed
  };
  for (const Control& c : controls) {
    ASSERT_TRUE(::CreateWindow(c.cls, "Push", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, bar.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id)), nullptr, nullptr));
  }
  // A child without an object gets no idle message.
  kv::test::MessageLog recorded;
  HWND plain = kv::test::CreateRecorder(&recorded, "plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frameWnd(), 3);

  frame_->ShowWindow(SW_SHOW);
  App().m_pMainWnd = frame_;
  EXPECT_TRUE(App().OnIdle(0));  // more idle time wanted after the update
  for (const Control& c : controls) {
    HWND h = ::GetDlgItem(bar.m_hWnd, static_cast<int>(c.id));
    EXPECT_EQ(::IsWindowEnabled(h), c.enabled) << "control " << c.id;
    if (strcmp(c.cls, "BUTTON") == 0 && (c.style & 0x0F) == BS_AUTOCHECKBOX) {
      EXPECT_EQ(::SendMessage(h, BM_GETCHECK, 0, 0), c.check) << "control " << c.id;
    }
    EXPECT_EQ(kv::test::DlgItemText(bar.m_hWnd, static_cast<int>(c.id)), c.text) << "control " << c.id;
  }
  for (const auto& m : recorded.Messages()) EXPECT_NE(m.message, static_cast<UINT>(WM_IDLEUPDATECMDUI));
  ::DestroyWindow(plain);
  EXPECT_FALSE(App().OnIdle(1));  // the temporary objects go; nothing more to do
}

}  // namespace
}  // namespace mfctest
