// Buttons and statics: clicks through real input, check states, the push state and the capture,
// owner drawing, colours from the parent, and the statics' looks.
#include "platform/testsupport/screen_seam.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

class Buttons : public ControlTest {};

// Bit 0x0004 of the button state is the push, so the answer is 4 or 0, not 1 or 0.
int Pushed(HWND b) { return (int)(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004); }

TEST_F(Buttons, ClicksChangeTheAutomaticKindsAndNotify) {
  struct Case {
    const char* what;
    DWORD style;
    std::vector<int> checks;  // BM_GETCHECK after each of the clicks
  };
  // Only the automatic kinds change their own check. The three-state one goes 0, 1, 2 and back to
  // 0, so it needs three clicks to come round; the automatic radio button stays at 1, because a
  // second click does not clear it. The rest answer 0 throughout.
  const std::vector<Case> cases = {
      {"push button", BS_PUSHBUTTON, {0, 0}},       {"default push button", BS_DEFPUSHBUTTON, {0, 0}},
      {"check box", BS_CHECKBOX, {0, 0}},           {"automatic check box", BS_AUTOCHECKBOX, {1, 0}},
      {"three-state box", BS_3STATE, {0, 0}},       {"automatic three-state box", BS_AUTO3STATE, {1, 2, 0}},
      {"radio button", BS_RADIOBUTTON, {0, 0}},     {"automatic radio button", BS_AUTORADIOBUTTON, {1, 1}},
      {"owner-drawn button", BS_OWNERDRAW, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = Make("BUTTON", "Press", c.style, 20, 20, 100, 24, 301);
    ASSERT_TRUE(b);
    for (size_t i = 0; i < c.checks.size(); ++i) {
      // Each click lands 150 pixels to the right of the last, at button positions 20, 170 and 320,
      // too far apart to pair up.
      SetWindowPos(b, nullptr, 20 + (int)i * 150, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // no double click
      Click(CentreOf(b));
      PumpMessages();
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checks[i]);
      EXPECT_EQ(Pushed(b), 0);
    }
    // Every kind sends one BN_CLICKED per click. For those that are not automatic, this is the
    // program's chance to set the check itself.
    std::vector<int> clicks(c.checks.size(), BN_CLICKED);
    ExpectCodes(clicks);
    DestroyWindow(b);
  }
}

TEST_F(Buttons, AnAutomaticRadioButtonUnchecksTheRestOfItsGroup) {
  // WS_GROUP opens a group that lasts until the next control with that style, so A, B and C belong
  // together and D starts another group.
  HWND a = Make("BUTTON", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 1);
  HWND b = Make("BUTTON", "B", BS_AUTORADIOBUTTON, 10, 40, 80, 20, 2);
  HWND c = Make("BUTTON", "C", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 3);
  HWND other = Make("BUTTON", "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 4);
  // Both groups start with a checked button: the click on C then has something to clear in its own
  // group and something to leave alone in the other.
  SendMessage(a, BM_SETCHECK, 1, 0);
  SendMessage(other, BM_SETCHECK, 1, 0);
  Click(CentreOf(c));
  PumpMessages();
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);  // another group
  ExpectNotes({{WM_COMMAND, 3, BN_CLICKED}});
  // The checked radio button is the group's tab stop.
  EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Buttons, ThePushFollowsTheCapturedMouseAndAReleaseOutsideSendsNothing) {
  HWND b = Make("BUTTON", "Push", BS_PUSHBUTTON, 20, 20, 100, 24);
  // The second point is 200 pixels to the right of the centre, well outside the 100 pixel button,
  // so the mouse reaches the button there only through the capture.
  POINT in = CentreOf(b), out{in.x + 200, in.y};
  MouseDown(in);
  PumpMessages();
  EXPECT_EQ(GetCapture(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(Pushed(b), 4);
  MouseMove(out);
  PumpMessages();
  EXPECT_EQ(Pushed(b), 0);
  MouseMove(in);
  PumpMessages();
  EXPECT_EQ(Pushed(b), 4);
  MouseMove(out);
  // The button has already come up when the release arrives, so this gives the capture back
  // without a BN_CLICKED.
  MouseUp(out);
  PumpMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Pushed(b), 0);
  ExpectCodes({});
}

TEST_F(Buttons, ReleasingTheCaptureLeavesTheButtonPushed) {
  // The platform says nothing when the capture goes: a button the program took it from stays
  // pushed, and its release then sends nothing.
  HWND b = Make("BUTTON", "Loop", BS_OWNERDRAW, 20, 20, 40, 40);
  MouseDown(CentreOf(b));
  PumpMessages();
  ASSERT_EQ(Pushed(b), 4);
  // Stands in for a program that takes the capture away during a press. The state is read straight
  // after it and again after the release, and neither step may clear the push.
  ReleaseCapture();
  EXPECT_EQ(Pushed(b), 4);
  MouseUp(CentreOf(b));
  PumpMessages();
  EXPECT_EQ(Pushed(b), 4);
  ExpectCodes({});
  // Without a click to end it, the push lasts until the program clears it with BM_SETSTATE.
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(Pushed(b), 0);
}

// A sticky button as the bitmap button bar makes one: the first release keeps the push (it takes
// the capture back itself and skips the button's handling), focus changes are ignored, and the
// next click is a normal one.
WNDPROC gButtonProc = nullptr;
// Holds the push bit as it was before the latest press, for the release to look at: by then the
// press itself has set the bit, so it can't be asked for again. Being global, it serves one sticky
// button at a time.
int gStickyDown = 0;
LRESULT CALLBACK Sticky(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Has to be read before the class procedure sees the press. The first click finds 0, so its
      // release is swallowed; the second finds 4, and its release goes through and ends the push.
      gStickyDown = (int)(SendMessage(hwnd, BM_GETSTATE, 0, 0) & 0x0004);
      break;
    case WM_LBUTTONUP:
      if (!gStickyDown) {
        // The class procedure took the capture at the press and does not see this release, so
        // without this call the button would go on holding the mouse.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      // The class procedure ends a press when the focus goes, so the message is kept from it.
      return 0;
    default:
      break;
  }
  return CallWindowProc(gButtonProc, hwnd, msg, wParam, lParam);
}

TEST_F(Buttons, AStickyButtonStaysPushedUntilTheNextClick) {
  HWND b = Make("BUTTON", "IDB_LOOP", BS_OWNERDRAW, 20, 20, 40, 40, 32776);
  HWND other = Make("BUTTON", "Other", BS_PUSHBUTTON, 100, 20, 60, 24, 101);
  // SetWindowLongPtr returns the procedure it replaces, which Sticky needs to hand on the messages
  // it does not swallow.
  gButtonProc = (WNDPROC)SetWindowLongPtr(b, GWL_WNDPROC, (LONG_PTR)Sticky);
  Click(CentreOf(b));
  PumpMessages();
  EXPECT_EQ(Pushed(b), 4);
  EXPECT_EQ(GetCapture(), nullptr);
  ExpectCodes({});
  SetFocus(other);
  EXPECT_EQ(Pushed(b), 4);
  // Both clicks hit the same spot; without the pause the second would count as a double click, and
  // an owner-drawn button reports that as BN_DOUBLECLICKED.
  clock.Advance(1000);
  Click(CentreOf(b));
  PumpMessages();
  EXPECT_EQ(Pushed(b), 0);
  ExpectNotes({{WM_COMMAND, 32776, BN_CLICKED}});
}

TEST_F(Buttons, LosingTheFocusEndsAPress) {
  HWND b = Make("BUTTON", "Push", BS_PUSHBUTTON, 20, 20, 100, 24);
  HWND other = Make("BUTTON", "Other", BS_PUSHBUTTON, 20, 60, 100, 24, 101);
  MouseDown(CentreOf(b));
  PumpMessages();
  SetFocus(other);
  // There is no PumpMessages before this check: the push and the capture must be gone by the time
  // SetFocus returns.
  EXPECT_EQ(Pushed(b), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  MouseUp(CentreOf(b));
  PumpMessages();
  ExpectCodes({});
}

TEST_F(Buttons, StateBitsAndTheSpaceKey) {
  HWND b = Make("BUTTON", "Box", BS_AUTOCHECKBOX, 20, 20, 100, 24);
  SendMessage(b, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0x0001);
  SetFocus(b);
  // The state is a sum of bits: 1 for checked, 8 for the focus and 4 for the push, so 1 + 8 = 9
  // here and 1 + 8 + 4 = 0xD below.
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0x0009);
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0x000D);
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  ExpectCodes({});  // nothing the program does notifies
  PressKey(VK_SPACE);
  PumpMessages();
  // The check was set to 1 above, so the click made by the space key turns it back to 0.
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
  ExpectCodes({BN_CLICKED});
  // A push button answers BM_GETCHECK with 0 whatever it was told.
  HWND p = Make("BUTTON", "Push", BS_PUSHBUTTON, 20, 60, 100, 24, 101);
  SendMessage(p, BM_SETCHECK, 1, 0);
  EXPECT_EQ(SendMessage(p, BM_GETCHECK, 0, 0), 0);
}

TEST_F(Buttons, OwnerDrawnButtonsAskTheParentToDrawEachChange) {
  HWND b = Make("BUTTON", "IDB_PLAY", BS_OWNERDRAW, 20, 20, 40, 40, 32771);
  PumpMessages();
  ASSERT_FALSE(draws.empty());
  // This refers into draws, so its fields are read before more input can add entries.
  const DRAWITEMSTRUCT& first = draws.front();
  EXPECT_EQ(first.CtlType, (UINT)ODT_BUTTON);
  EXPECT_EQ(first.CtlID, 32771u);
  EXPECT_EQ(first.hwndItem, b);
  EXPECT_EQ(first.itemAction, (UINT)ODA_DRAWENTIRE);
  // The rectangle is in the button's own client coordinates: its right edge is the width of 40,
  // not 20 + 40 = 60.
  EXPECT_EQ(first.rcItem.right, 40);
  // With this set, drawing requests go into notes along with the commands, so a single list checks
  // their order.
  recordDraws = true;
  notes.clear();
  MouseDown(CentreOf(b));
  PumpMessages();
  MouseUp(CentreOf(b));
  PumpMessages();
  // The press draws the push first and the focus after it. At the release the button is drawn up
  // again before BN_CLICKED goes out, so the owner runs its command with the picture already
  // settled.
  ExpectNotes({{WM_DRAWITEM, 0, ODA_SELECT, ODS_SELECTED},
               {WM_DRAWITEM, 0, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS},
               {WM_DRAWITEM, 0, ODA_SELECT, ODS_FOCUS},
               {WM_COMMAND, 32771, BN_CLICKED}});
  // Disabling takes the focus away first.
  EnableWindow(b, FALSE);
  ExpectNotes({{WM_DRAWITEM, 0, ODA_FOCUS, ODS_DISABLED}, {WM_DRAWITEM, 0, ODA_DRAWENTIRE, ODS_DISABLED}});
}

TEST_F(Buttons, ADoubleClickOnAnOwnerDrawnButtonIsBnDoubleClicked) {
  HWND b = Make("BUTTON", "", BS_OWNERDRAW, 20, 20, 40, 40);
  HWND p = Make("BUTTON", "", BS_PUSHBUTTON, 100, 20, 40, 40, 101);
  Click(CentreOf(b));
  // No time passes between the two clicks, so they form a double click. Only the owner-drawn
  // button gives it a code of its own; the push button below counts two plain clicks.
  Click(CentreOf(b));
  PumpMessages();
  ExpectNotes({{WM_COMMAND, 100, BN_CLICKED}, {WM_COMMAND, 100, BN_DOUBLECLICKED}});
  clock.Advance(1000);
  Click(CentreOf(p));
  Click(CentreOf(p));
  PumpMessages();
  ExpectNotes({{WM_COMMAND, 101, BN_CLICKED}, {WM_COMMAND, 101, BN_CLICKED}});
}

TEST_F(Buttons, ColoursComeFromTheParentWithTheControlAndItsKind) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  std::vector<std::pair<HWND, int>> asked;
  // Notes which control asked, from the low word of lParam, and its kind, from the high word, then
  // answers with the brush. Returning nullopt leaves the other messages to the usual handling.
  SetRecorderHandler(parent, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_CTLCOLOR) return std::nullopt;
    asked.emplace_back((HWND)(uintptr_t)LOWORD(l), (int)HIWORD(l));
    return (LRESULT)red;
  });
  HWND check = Make("BUTTON", "", BS_CHECKBOX, 20, 20, 100, 24);
  HWND label = Make("STATIC", "", SS_LEFT, 20, 60, 100, 24, 101);
  UpdateWindow(parent);
  PumpMessages();
  // A control may ask more than once while it paints, so the test looks for the pair instead of
  // comparing the whole list.
  EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(check, (int)CTLCOLOR_BTN)), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(label, (int)CTLCOLOR_STATIC)), asked.end());
  // The brush fills what the control leaves empty.
  POINT pc = ScreenPoint(check, 90, 2), pl = ScreenPoint(label, 90, 20);
  // Both controls have empty text, so the points show the bare brush. The literal is 0xRRGGBB,
  // whereas a COLORREF keeps red in its low byte.
  EXPECT_EQ(ScreenPixel(pc.x, pc.y), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(pl.x, pl.y), 0xFF0000u);
  // The controls go first, since painting them could still ask for the brush.
  DestroyWindow(check);
  DestroyWindow(label);
  DeleteObject(red);
}

class Statics : public ControlTest {};

TEST_F(Statics, RectanglesFillAndFramesLeaveTheirInsideAlone) {
  HWND black = Make("STATIC", "", SS_BLACKRECT, 10, 10, 30, 30);
  HWND frame = Make("STATIC", "", SS_BLACKFRAME, 60, 10, 30, 30, 101);
  // What the owner draws inside a frame stays there.
  HDC dc = GetDC(frame);
  RECT inside{5, 5, 25, 25};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &inside, green);
  ReleaseDC(frame, dc);
  // FALSE asks for a repaint without erasing the background, so if the green is gone afterwards,
  // the frame itself painted over it.
  InvalidateRect(frame, nullptr, FALSE);
  PumpMessages();
  POINT b = ScreenPoint(black, 15, 15), edge = ScreenPoint(frame, 0, 15), mid = ScreenPoint(frame, 15, 15);
  EXPECT_EQ(ScreenPixel(b.x, b.y), 0x000000u);
  EXPECT_EQ(ScreenPixel(edge.x, edge.y), 0x000000u);
  EXPECT_EQ(ScreenPixel(mid.x, mid.y), 0x00FF00u);
  DeleteObject(green);
}

TEST_F(Statics, ClicksGoThroughToTheParentAndIconsTakeTheirSize) {
  HWND label = Make("STATIC", "Label", SS_LEFT, 10, 10, 100, 20);
  // Drops what was recorded while the static was made, leaving only the click to be searched.
  log.Clear();
  Click(CentreOf(label));
  PumpMessages();
  bool parentHeard = false;
  for (const auto& m : log.Messages())
    if (m.hwnd == parent && m.message == WM_LBUTTONDOWN) parentHeard = true;
  EXPECT_TRUE(parentHeard);
  EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // The size is given as 0 by 0, so the 32 by 32 found below can only come from the icon. The text
  // is a resource number, 32515, which is that of IDI_EXCLAMATION.
  HWND icon = CreateWindow("STATIC", MAKEINTRESOURCE(32515), WS_CHILD | WS_VISIBLE | SS_ICON, 10, 40, 0, 0, parent,
                           (HMENU)101, nullptr, nullptr);
  RECT r;
  GetClientRect(icon, &r);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  // System icons are shared, so loading the icon again gives the same handle to compare with.
  EXPECT_EQ((HICON)SendMessage(icon, STM_GETICON, 0, 0), LoadIcon(nullptr, IDI_EXCLAMATION));
}

}  // namespace
}  // namespace kv::test
