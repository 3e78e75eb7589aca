// CWnd: the Win16 arguments of message handlers, subclassing with Default() reaching the original
// procedure, the handle maps, creation and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/dialog_seam.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

// The message map names this variable, because a registered number is known only at run time. Such
// numbers lie from 0xC000 to 0xFFFF.
UINT g_registered = 0xC123;  // a registered message's number, as RegisterWindowMessage would give

// Writes the arguments its handlers receive as one line of text, so that a test can compare the
// unpacked values with a literal. The handlers do not pass the messages on.
class CArgsWnd : public CWnd {
 public:
  std::vector<std::string> got;
  // Kept to compare identity. It may point to a temporary wrapper, which does not outlast
  // AfxDeleteTempMaps(), so it should not be used later.
  CScrollBar* lastBar = nullptr;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy) {
    got.push_back("size " + std::to_string(nType) + " " + std::to_string(cx) + " " + std::to_string(cy));
  }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
    got.push_back("down " + std::to_string(nFlags) + " " + std::to_string(point.x) + " " + std::to_string(point.y));
  }
  // The pointer is null for the window's own scroll bar. An object of another class would also log
  // "none", so "bar" proves both that an object came and that it has the right class.
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    lastBar = pScrollBar;
    got.push_back("hscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) + " " +
                  (pScrollBar && pScrollBar->IsKindOf(RUNTIME_CLASS(CScrollBar)) ? "bar" : "none"));
  }
  afx_msg void OnTimer(UINT nIDEvent) { got.push_back("timer " + std::to_string(nIDEvent)); }
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    got.push_back("activate " + std::to_string(nState) + " " + (pWndOther ? "other" : "none") + " " +
                  std::to_string(bMinimized));
  }
  afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam) {
    got.push_back("private " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 99;
  }
  afx_msg LRESULT OnRegistered(WPARAM, LPARAM) {
    got.push_back("registered");
    return 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CArgsWnd, CWnd)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_WM_ACTIVATE()
ON_MESSAGE(WM_USER + 5, OnPrivate)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
END_MESSAGE_MAP()

class WndTest : public WindowTest {};

TEST_F(WndTest, HandlersGetTheWin16Arguments) {
  CArgsWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Args", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
  wnd.got.clear();
  // Declared after wnd, so it is destroyed first, the child before its parent.
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(SBS_HORZ | WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 16), &wnd, 17));
  // Made by the plain API, this window and plainBar have no C++ object, so their handlers must be
  // given temporary wrappers.
  HWND other = ::CreateWindow("STATIC", "", WS_CHILD, 0, 0, 1, 1, wnd.m_hWnd, nullptr, nullptr, nullptr);
  HWND plainBar =
      ::CreateWindow("SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 20, 100, 16, wnd.m_hWnd, nullptr, nullptr, nullptr);

  // The handled text is both the one entry expected in got and the label of a failure; result is
  // what SendMessage() must return.
  struct Case {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    const char* handled;
    LRESULT result;
  };
  // Win16 packs two 16-bit values into lParam, which is why handles pass through HandleToWord().
  // MAKELPARAM(640, 480) is 0x01E00280: the low word is the width, the high word the height. The
  // -3 travels as 0xFFFD and must be widened with its sign, or the handler would see 65533.
  // MK_LBUTTON | MK_SHIFT is 1 + 4 = 5.
  const Case cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "size 2 640 480", 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 5), "down 5 -3 5", 0},  // signed 16-bit points
      {WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(1234, HandleToWord(bar.m_hWnd)), "hscroll 5 1234 bar", 0},
      {WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, HandleToWord(plainBar)), "hscroll 1 0 bar", 0},  // a temporary one
      {WM_HSCROLL, SB_ENDSCROLL, MAKELPARAM(0, 0), "hscroll 8 0 none", 0},                     // the window's own bar
      {WM_TIMER, 7, 0, "timer 7", 0},
      {WM_ACTIVATE, WA_CLICKACTIVE, MAKELPARAM(HandleToWord(other), TRUE), "activate 2 other 1", 0},
      {WM_USER + 5, 3, -4, "private 3 -4", 99},
      {0xC123, 0, 0, "registered", 5},
  };
  for (const Case& c : cases) {
    wnd.got.clear();
    EXPECT_EQ(wnd.SendMessage(c.msg, c.wParam, c.lParam), c.result) << c.handled;
    EXPECT_EQ(wnd.got, std::vector<std::string>{c.handled});
  }
  EXPECT_EQ(wnd.SendMessage(0xC124, 0, 0), 0);  // another registered message: not handled
  // The list was not cleared after the last case, so a single entry shows that 0xC124 added
  // nothing.
  EXPECT_TRUE(wnd.got.size() == 1 && wnd.got[0] == "registered");
  // The table proved only the class of the scroll bar; this proves that the 16-bit handle leads
  // back to the very object that owns the window.
  wnd.SendMessage(WM_HSCROLL, SB_LINEUP, MAKELPARAM(0, HandleToWord(bar.m_hWnd)));
  EXPECT_EQ(wnd.lastBar, &bar);  // the permanent object itself
}

// An edit subclassed from its dialog: characters pass through its handler to the edit's own
// procedure, which does the work.
class CUpperEdit : public CEdit {
 public:
  // Holds the characters as they arrived, before any change to upper case.
  std::vector<UINT> seen;
  bool swallowDigits = false;

 protected:
  // There are three ways out: a swallowed digit returns without reaching the edit, a lower-case
  // letter goes on in changed form, and anything else goes on unchanged through Default().
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    seen.push_back(nChar);
    // This sends another message to the same window in the middle of WM_CHAR. Default() passes on
    // the current message, so that must be WM_CHAR again once the nested one returns.
    GetWindowTextLength();  // a nested message does not confuse Default()
    if (swallowDigits && nChar >= '0' && nChar <= '9') return;
    if (nChar >= 'a' && nChar <= 'z') {
      // Default() would send the original letter, so the changed one is passed explicitly: for
      // 'b', 98 - 97 + 65 = 66, 'B'. MAKELPARAM puts the repeat count and flags back into one
      // lParam.
      DefWindowProc(WM_CHAR, nChar - 'a' + 'A', MAKELPARAM(nRepCnt, nFlags));
      return;
    }
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpperEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void Type(HWND h, const char* text) {
  // Without the cast a character above 127 could be widened as a negative number into a huge
  // wParam. The messages are sent, not posted, so the text is complete on return.
  for (const char* p = text; *p; ++p) ::SendMessage(h, WM_CHAR, static_cast<unsigned char>(*p), 1);
}

TEST_F(WndTest, SubclassedControlReachesItsOriginalProcedureThroughDefault) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(220));
  HWND hEdit = ::GetDlgItem(dlg.m_hWnd, 1200);
  CWnd* before = dlg.GetDlgItem(1200);
  EXPECT_TRUE(before->IsKindOf(RUNTIME_CLASS(CEdit)));  // a temporary wrapper of the control's class
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), nullptr);

  CUpperEdit edit;
  ASSERT_TRUE(edit.SubclassDlgItem(1200, &dlg));
  // The unnamed object dies at the end of this statement. Having taken over nothing, it must leave
  // the window and its link to edit alone.
  EXPECT_FALSE(CUpperEdit().SubclassDlgItem(1200, &dlg));  // one object per window
  EXPECT_EQ(dlg.GetDlgItem(1200), &edit);
  Type(hEdit, "ab1");
  EXPECT_EQ(edit.seen, (std::vector<UINT>{'a', 'b', '1'}));
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "AB1");  // the handler's change, done by the edit's own procedure
  edit.swallowDigits = true;
  Type(hEdit, "2c");
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "AB1C");  // a swallowed character never reached it
  // The range 0 to -1 selects the whole text, so the replacement leaves nothing of "AB1C".
  edit.SetSel(0, -1);
  edit.ReplaceSel("xyz");  // messages without a handler go straight on
  EXPECT_EQ(kv::test::DlgItemText(dlg.m_hWnd, 1200), "xyz");

  // From here the object is out of the message path: 'q' arrives in lower case and seen stays
  // empty.
  EXPECT_EQ(edit.UnsubclassWindow(), hEdit);
  edit.seen.clear();
  Type(hEdit, "q");
  EXPECT_TRUE(edit.seen.empty());
  EXPECT_EQ(kv::test::DlgItemText(dlg.m_hWnd, 1200), "xyzq");
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), nullptr);
  // Detached, a subclassed control carries on with its own procedure.
  ASSERT_TRUE(edit.SubclassWindow(hEdit));
  // The link ends here by Detach() instead of UnsubclassWindow(), with the same outcome demanded:
  // 'r' is neither seen nor changed.
  EXPECT_EQ(edit.Detach(), hEdit);
  Type(hEdit, "r");
  EXPECT_TRUE(edit.seen.empty());
  EXPECT_EQ(kv::test::DlgItemText(dlg.m_hWnd, 1200), "xyzqr");
  dlg.DestroyWindow();
  // The wrapper itself still exists, since the fixture frees temporary objects only after the
  // test; only its handle has been cleared.
  EXPECT_EQ(before->m_hWnd, nullptr);  // a temporary wrapper held across the window's end lets go
}

// A class with its own procedure, subclassed by an object that handles one message.
std::vector<UINT> g_classProc;
// Logs only the two test messages, so creation and destruction traffic stays out of the list. The
// 77 marks an answer that came from here; WM_USER + 1 goes on to the default procedure, which
// returns 0.
LRESULT CALLBACK ClassProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1 || msg == WM_USER + 2) g_classProc.push_back(msg);
  return msg == WM_USER + 2 ? 77 : ::DefWindowProc(h, msg, w, l);
}

class CChained : public CWnd {
 public:
  bool destroyed = false;
  bool postNcDestroy = false;
  // Starts as a non-null dummy, so finding null later proves that PostNcDestroy() ran and saw the
  // handle already cleared.
  HWND handleAtPost = reinterpret_cast<HWND>(1);

 protected:
  // Adds 1 to the class procedure's 0, so a result of 1 shows that both took part.
  afx_msg LRESULT OnFirst(WPARAM, LPARAM) { return Default() + 1; }
  afx_msg void OnDestroy() {
    destroyed = true;
    CWnd::OnDestroy();
  }
  // The last call an object gets for its window, where self-deleting classes delete themselves.
  // This one lives on the stack and only takes notes.
  void PostNcDestroy() override {
    postNcDestroy = true;
    handleAtPost = m_hWnd;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChained, CWnd)
ON_MESSAGE(WM_USER + 1, OnFirst)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(WndTest, SubclassChainAndTheEndOfTheLink) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &ClassProc;
  wc.lpszClassName = "MfcChainTest";
  // Registration fails if the class already exists, as when the test is repeated in one process;
  // finding the class is then good enough.
  ASSERT_TRUE(::RegisterClass(&wc) || ::GetClassInfo(nullptr, "MfcChainTest", &wc));
  HWND h = ::CreateWindow("MfcChainTest", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // The list is global, so entries from an earlier run must go first.
  g_classProc.clear();
  CChained wnd;
  ASSERT_TRUE(wnd.SubclassWindow(h));
  EXPECT_EQ(::SendMessage(h, WM_USER + 1, 0, 0), 1);   // handled, and Default() reached the class's procedure
  EXPECT_EQ(::SendMessage(h, WM_USER + 2, 0, 0), 77);  // not handled: straight to the class's procedure
  EXPECT_EQ(g_classProc, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));

  ::DestroyWindow(h);
  EXPECT_TRUE(wnd.destroyed);
  EXPECT_TRUE(wnd.postNcDestroy);
  EXPECT_EQ(wnd.handleAtPost, nullptr);  // the object had let go already
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, AttachDetachAndDeletionDestroyingItsWindow) {
  HWND h = ::CreateWindow("STATIC", "x", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(h));
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    EXPECT_EQ(wnd.Detach(), h);
  }
  EXPECT_TRUE(::IsWindow(h));  // detached: the window stays
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(h));
  }
  EXPECT_FALSE(::IsWindow(h));  // deleted while attached: the window goes with it

  // A window destroyed behind an attached object's back leaves the object without a handle.
  h = ::CreateWindow("STATIC", "x", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd attached;
  ASSERT_TRUE(attached.Attach(h));
  ::DestroyWindow(h);
  EXPECT_EQ(attached.m_hWnd, nullptr);
  // A handle whose window is gone gets no temporary wrapper, and neither does a null handle.
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

class CRefusing : public CWnd {
 public:
  // Counts PostNcDestroy() calls, which must come once for a failed creation.
  int posts = 0;

 protected:
  // Answering WM_CREATE with -1 makes the system destroy the new window and the creation call
  // fail.
  afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
  void PostNcDestroy() override { ++posts; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusing, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WndTest, CreationRefusedByOnCreateFails) {
  CRefusing wnd;
  CArgsWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  EXPECT_FALSE(wnd.Create(nullptr, "No", WS_CHILD, CRect(0, 0, 10, 10), &parent, 5));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  // The clean-up call comes even though Create() failed. A class that deletes itself in
  // PostNcDestroy() is therefore already gone when Create() returns FALSE, and its caller must not
  // delete it again.
  EXPECT_EQ(wnd.posts, 1);
  EXPECT_EQ(::GetDlgItem(parent.m_hWnd, 5), nullptr);
  // An unknown class fails before any window exists.
  EXPECT_FALSE(wnd.Create("NoSuchClass", "No", WS_CHILD, CRect(0, 0, 10, 10), &parent, 6));
  // No window existed this time, yet the clean-up call still came, taking the count from 1 to 2.
  EXPECT_EQ(wnd.posts, 2);
}

// An owner-drawn button draws itself when its parent gets WM_DRAWITEM.
class COwnerButton : public CButton {
 public:
  std::vector<UINT> drawn;  // item states
  // Reached by way of the parent, which receives WM_DRAWITEM and hands it back to the object of
  // the window named in hwndItem.
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    EXPECT_EQ(lpDIS->CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(lpDIS->hwndItem, m_hWnd);
    drawn.push_back(lpDIS->itemState);
  }
};

TEST_F(WndTest, OwnerDrawIsPassedBackToTheControlObject) {
  CArgsWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  COwnerButton button;
  ASSERT_TRUE(button.Create("B", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(5, 5, 50, 30), &parent, 9));
  // Creating a visible button may already have drawn it. After clearing, Invalidate() marks it and
  // UpdateWindow() paints at once, with no message loop needed.
  button.drawn.clear();
  button.Invalidate();
  button.UpdateWindow();
  ASSERT_FALSE(button.drawn.empty());
  button.EnableWindow(FALSE);
  button.drawn.clear();
  button.Invalidate();
  button.UpdateWindow();
  // A fatal check, because back() on an empty vector below would be undefined.
  ASSERT_FALSE(button.drawn.empty());
  EXPECT_TRUE(button.drawn.back() & ODS_DISABLED);
}

// Owner-drawn list and combo boxes get the parent's item messages back as their item calls.
template <class Base>
class COwnerItems : public Base {
 public:
  std::vector<std::string> calls;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override { calls.push_back("draw " + std::to_string(lpDIS->itemID)); }
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
    calls.push_back("measure " + std::to_string(lpMIS->itemID));
    // Written into the sender's own structure; the helper reads 17 there to prove that the
    // structure was passed through and not lost on the way.
    lpMIS->itemHeight = 17;
  }
  int CompareItem(COMPAREITEMSTRUCT* lpCIS) override {
    calls.push_back("compare " + std::to_string(lpCIS->itemID1) + " " + std::to_string(lpCIS->itemID2));
    return -1;
  }
  void DeleteItem(DELETEITEMSTRUCT* lpDIS) override { calls.push_back("delete " + std::to_string(lpDIS->itemID)); }
};

// Sends the parent the four item messages the system would send and checks that they come back as
// calls on the control. The item numbers 1 to 5 all differ, so a mixed-up field or call shows in
// the list.
template <class Control>
void ExpectItemCallsReflected(CWnd& parent, Control& control, UINT type, UINT id) {
  // Creating the control may already have caused item calls.
  control.calls.clear();
  DRAWITEMSTRUCT draw{};
  draw.CtlType = type;
  draw.CtlID = id;
  draw.itemID = 1;
  draw.hwndItem = control.m_hWnd;
  EXPECT_EQ(::SendMessage(parent.m_hWnd, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&draw)), TRUE);
  // This structure has no window handle, unlike the other three, so the control has to be found by
  // its id.
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = type;
  measure.CtlID = id;
  measure.itemID = 2;
  ::SendMessage(parent.m_hWnd, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure));
  EXPECT_EQ(measure.itemHeight, 17u);
  COMPAREITEMSTRUCT compare{};
  compare.CtlType = type;
  compare.CtlID = id;
  compare.hwndItem = control.m_hWnd;
  compare.itemID1 = 3;
  compare.itemID2 = 4;
  // The cast keeps the low 32 bits, so -1 compares equal whether or not the result was widened
  // with its sign.
  EXPECT_EQ(static_cast<int>(::SendMessage(parent.m_hWnd, WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&compare))), -1);
  DELETEITEMSTRUCT del{};
  del.CtlType = type;
  del.CtlID = id;
  del.itemID = 5;
  del.hwndItem = control.m_hWnd;
  ::SendMessage(parent.m_hWnd, WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&del));
  EXPECT_EQ(control.calls, (std::vector<std::string>{"draw 1", "measure 2", "compare 3 4", "delete 5"}));
}

TEST_F(WndTest, OwnerDrawnListAndComboBoxesGetTheirItemCalls) {
  CArgsWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr));
  // Parent and list are both created without WS_VISIBLE, so no painting adds draw calls of its
  // own. The id 21 must match the one given to the helper.
  COwnerItems<CListBox> list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 80, 80), &parent, 21));
  ExpectItemCallsReflected(parent, list, ODT_LISTBOX, 21);
  COwnerItems<CComboBox> combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 90, 80, 180), &parent, 22));
  ExpectItemCallsReflected(parent, combo, ODT_COMBOBOX, 22);
}

TEST_F(WndTest, WindowClassesAreMadeByName) {
  // Looks the class up by its name as text, then makes the object through the class record, so the
  // caller gets only a CObject pointer.
  CRuntimeClass* frameClass = CRuntimeClass::FromName("CFrameWnd");
  ASSERT_NE(frameClass, nullptr);
  EXPECT_TRUE(frameClass->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
  CObject* made = frameClass->CreateObject();
  // This check must come before the static_cast below, which verifies nothing itself.
  ASSERT_TRUE(made && made->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
  auto* frame = static_cast<CFrameWnd*>(made);
  ASSERT_TRUE(frame->Create(nullptr, "Made"));
  // Copied now, because the frame object no longer exists after DestroyWindow() and its m_hWnd may
  // not be read.
  HWND h = frame->m_hWnd;
  frame->DestroyWindow();  // a frame deletes itself with its window
  EXPECT_FALSE(::IsWindow(h));
  // Being found by name does not imply being creatable: the lookup succeeds and CreateObject()
  // returns null.
  EXPECT_EQ(CRuntimeClass::FromName("CDialog")->CreateObject(), nullptr);  // not creatable
}

}  // namespace
}  // namespace mfctest
