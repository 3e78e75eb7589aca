// The dialog manager: a modal dialog's start and end in the platform's message order, templates
// or classes that are missing, the focus rule, nested modal loops, the dialog keyboard, the item
// calls, dialog units, modeless dialogs, templates in memory and in a module's resources.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/screen_seam.h"
#include "platform/user/dialog_template.h"
#include "platform/user/resdialog.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

using Seq = std::vector<ExpectedMessage>;

// The test's dialog procedures reach the fixture through this.
struct Probe {
  // Messages are recorded here before they are handled; null turns recording off.
  MessageLog* log = nullptr;
  // When set, it answers in place of the default handling, so it also has to end the dialog if a
  // test needs that.
  std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> handler;
  // The dialog that last got WM_INITDIALOG. It is not reset when that window goes, and a nested
  // dialog overwrites it.
  HWND dialog = nullptr;
};
// A dialog procedure is a plain function without a context pointer, hence the global. It points
// into the running fixture, which sets it when built and clears it when destroyed.
Probe* gProbe = nullptr;

// Notes the dialog and records the message first, then lets the handler answer. Without a handler
// it takes the default focus and ends the dialog with the id of OK or Cancel. FALSE leaves a
// message to the dialog manager. The notification code travels in lParam, so wParam can be
// compared with the ids directly.
BOOL CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!gProbe) return FALSE;
  if (msg == WM_INITDIALOG) gProbe->dialog = hwnd;
  if (gProbe->log) gProbe->log->Record(hwnd, msg, wParam, lParam);
  if (gProbe->handler) return gProbe->handler(hwnd, msg, wParam, lParam);
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hwnd, (int)wParam);
    return TRUE;
  }
  return FALSE;
}

// Adds an owner window and the probe to the control fixture. Modal tests are steered from inside
// the dialog's own loop, by SetModalHook or a ModalScript, since DialogBox does not return until
// the dialog ends. Modeless tests queue keys and run PumpDialog themselves.
class Dialogs : public ControlTest {
 protected:
  Dialogs() {
    probe.log = &log;
    gProbe = &probe;
    owner = CreateRecorder(&log, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400);
    PumpMessages();
    // The messages of making and showing the owner are dropped, so that a test's sequence starts
    // with its own first call.
    log.Clear();
  }
  ~Dialogs() override {
    // The windows must go here, while the probe still exists and gProbe points to it. The base
    // destructor resets the window manager too, but by then the probe, a member of this class, is
    // already destroyed.
    kv::user::ResetWindowManager();
    gProbe = nullptr;
  }
  // A modeless dialog driven by a loop with IsDialogMessage, as an application's would.
  HWND Modeless(LPCSTR name) {
    HWND d = CreateDialogParam(nullptr, name, owner, ProbeProc, 0);
    if (d) ShowWindow(d, SW_SHOW);
    return d;
  }
  void PumpDialog(HWND d) {
    MSG m;
    // PeekMessage does not wait, so the loop ends when the queue is empty.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // TRUE means the message has already been processed, so dispatching it again would handle it
      // twice.
      if (!IsDialogMessage(d, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }
  // Queues all the presses before pumping. A modifier that should apply to them is pressed before
  // this call and released after it.
  void Keys(HWND d, std::initializer_list<int> vks) {
    for (int vk : vks) PressKey(vk);
    PumpDialog(d);
  }
  // The control id from wParam, and lParam whole: the low word has the control's handle, the high
  // word the notification code.
  std::vector<std::pair<int, LPARAM>> commands;
  // Replaces the default handling, so OK and Cancel are noted and leave the dialog open for the
  // next key.
  void RecordCommands() {
    probe.handler = [this](HWND, UINT m, WPARAM w, LPARAM l) -> BOOL {
      if (m == WM_INITDIALOG) return TRUE;
      if (m == WM_COMMAND) commands.emplace_back((int)w, l);
      return FALSE;
    };
  }

  Probe probe;
  HWND owner = nullptr;
};

TEST_F(Dialogs, AModalDialogStartsAndEndsInThePlatformsOrder) {
  // Painting, sizing and query messages are left out of the comparison, which is about activation,
  // focus and lifetime.
  for (UINT m : {WM_CTLCOLOR, WM_ERASEBKGND, WM_PAINT, WM_NCPAINT, WM_GETDLGCODE, WM_WINDOWPOSCHANGING,
                 WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_GETMINMAXINFO, WM_DRAWITEM, WM_NULL})
    log.Ignore(m);
  log.Name(owner, "owner");
  probe.handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      // The handle first becomes known here, after ProbeProc has recorded WM_SETFONT and this very
      // message; the sequence below expects both under this name.
      log.Name(h, "dlg");
      return TRUE;
    }
    return FALSE;
  };
  // Called with the dialog from its modal loop; 5 has to come back as the result of
  // DialogBoxParam.
  SetModalHook([](HWND d) { EndDialog(d, 5); });
  int r = DialogBoxParam(nullptr, MAKEINTRESOURCE(100), owner, ProbeProc, 77);
  // Taken out again so that it cannot end a later dialog.
  SetModalHook(nullptr);
  EXPECT_EQ(r, 5);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  // Entries marked kOptional may be absent. kLParam and kWParam name the parameter that is
  // compared, such as the 77 that was handed to DialogBoxParam.
  std::string diff = log.Compare(Seq{
      // The owner is disabled before the dialog exists.
      {WM_CANCELMODE, 0, 0, 0, "owner"},
      {WM_KILLFOCUS, kOptional, 0, 0, "owner"},
      {WM_ENABLE, kWParam, FALSE, 0, "owner"},
      // The dialog hears its font, then WM_INITDIALOG with the first tab stop and the parameter.
      {WM_SETFONT, 0, 0, 0, "dlg"},
      {WM_INITDIALOG, kLParam, 0, 77, "dlg"},
      // The focus goes to the first tab stop, which activates the dialog.
      {WM_NCACTIVATE, kWParam, FALSE, 0, "owner"},
      {WM_ACTIVATE, kWParam, WA_INACTIVE, 0, "owner"},
      {WM_NCACTIVATE, kWParam, TRUE, 0, "dlg"},
      {WM_ACTIVATE, kWParam, WA_ACTIVE, 0, "dlg"},
      {WM_SETFOCUS, 0, 0, 0, "dlg"},
      {WM_KILLFOCUS, 0, 0, 0, "dlg"},
      {WM_COMMAND, kOptional, 0, 0, "dlg"},  // the edit's EN_SETFOCUS
      // The loop shows it.
      {WM_SHOWWINDOW, kWParam, TRUE, 0, "dlg"},
      // EndDialog: the owner is enabled, the focus moves to the dialog, which hides and hands
      // activation back.
      {WM_ENABLE, kWParam, TRUE, 0, "owner"},
      {WM_COMMAND, kOptional, 0, 0, "dlg"},  // the edit's EN_KILLFOCUS
      {WM_SETFOCUS, 0, 0, 0, "dlg"},
      {WM_NCACTIVATE, kWParam, FALSE, 0, "dlg"},
      {WM_ACTIVATE, kWParam, WA_INACTIVE, 0, "dlg"},
      {WM_NCACTIVATE, kWParam, TRUE, 0, "owner"},
      {WM_ACTIVATE, kWParam, WA_ACTIVE, 0, "owner"},
      {WM_KILLFOCUS, 0, 0, 0, "dlg"},
      {WM_SETFOCUS, 0, 0, 0, "owner"},
      // The loop ends and destroys it.
      {WM_DESTROY, 0, 0, 0, "dlg"},
      {WM_NCDESTROY, 0, 0, 0, "dlg"},
  });
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(Dialogs, MissingTemplatesAndClassesGiveMinusOne) {
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(999), owner, ProbeProc), -1);
  // This template is found, but one of its controls cannot be made, so the whole dialog fails.
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(300), owner, ProbeProc), -1);  // "NoSuchClass"
  EXPECT_EQ(DialogBox(nullptr, "NOSUCH", owner, ProbeProc), -1);
  // The modeless call reports the same failure with a null handle instead of -1.
  EXPECT_EQ(CreateDialog(nullptr, MAKEINTRESOURCE(300), owner, ProbeProc), nullptr);
  // Nothing is left behind: the owner is enabled again and no dialog window stays.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowByText("Missing"), nullptr);
  EXPECT_EQ(probe.dialog, nullptr);  // never initialised
}

TEST_F(Dialogs, EndingEarlyOrBeingDestroyed) {
  // EndDialog inside WM_INITDIALOG: the dialog never shows and gives its result.
  bool shown = false;
  probe.handler = [&](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m == WM_SHOWWINDOW) shown = true;
    // The modal loop has not started yet, so the result has to be kept until it is looked at.
    if (m == WM_INITDIALOG) EndDialog(d, 8);
    return m == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(200), owner, ProbeProc), 8);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Destroyed without EndDialog: -1, and the owner is enabled again all the same.
  probe.handler = nullptr;
  SetModalHook([](HWND d) { DestroyWindow(d); });
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(200), owner, ProbeProc), -1);
  SetModalHook(nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, TheFocusRuleOfWmInitDialog) {
  int focusAtEnd = 0;
  std::string selected;
  SetModalHook([&](HWND d) {
    focusAtEnd = GetDlgCtrlID(GetFocus());
    // EM_GETSEL packs the start of the selection in the low word and the end in the high word.
    DWORD s = (DWORD)SendDlgItemMessage(d, 101, EM_GETSEL, 0, 0);
    selected = std::to_string(LOWORD(s)) + "," + std::to_string(HIWORD(s));
    EndDialog(d, 1);
  });
  int firstArg = 0;
  probe.handler = [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m != WM_INITDIALOG) return FALSE;
    firstArg = GetDlgCtrlID((HWND)w);
    // Set before the procedure returns TRUE, so the text is there when the manager gives the edit
    // the focus and selects it: five characters, from 0 to 5.
    SetDlgItemText(d, 101, "Intro");
    return TRUE;
  };
  DialogBox(nullptr, MAKEINTRESOURCE(100), owner, ProbeProc);
  ASSERT_TRUE(probe.dialog);
  EXPECT_EQ(firstArg, 101);
  EXPECT_EQ(focusAtEnd, 101);
  EXPECT_EQ(selected, "0,5");  // the edit's text selected
  // FALSE: the focus stays where the procedure put it.
  probe.handler = [&](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(d, IDCANCEL));
    return FALSE;
  };
  DialogBox(nullptr, MAKEINTRESOURCE(100), owner, ProbeProc);
  EXPECT_EQ(focusAtEnd, IDCANCEL);
}

TEST_F(Dialogs, NestedModalLoops) {
  HWND outerSeen = nullptr;
  int innerResult = 0;
  bool outerDisabledMeanwhile = false, ownerDisabledMeanwhile = false;
  // Both dialogs share this procedure and are told apart by their captions. The outer one is
  // initialised first, so outerSeen is set by the time the inner one looks at it.
  probe.handler = [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m != WM_INITDIALOG && m != WM_COMMAND) return FALSE;
    char caption[32] = {};
    GetWindowText(d, caption, sizeof caption);
    bool outer = std::string(caption) == "Outer";
    if (m == WM_INITDIALOG) {
      if (outer) {
        outerSeen = d;
      } else {
        outerDisabledMeanwhile = !IsWindowEnabled(outerSeen);
        ownerDisabledMeanwhile = !IsWindowEnabled(owner);
      }
      return TRUE;
    }
    if (m == WM_COMMAND && outer && w == 10) {
      // Runs the inner loop inside the outer dialog's WM_COMMAND. The outer dialog ends with 42
      // only after the inner one has returned its 1.
      innerResult = DialogBox(nullptr, MAKEINTRESOURCE(200), d, ProbeProc);
      EndDialog(d, 42);
      return TRUE;
    }
    if (m == WM_COMMAND && w == IDOK) {
      EndDialog(d, 1);
      return TRUE;
    }
    return FALSE;
  };
  // The steps run in order: button 10 opens the inner dialog, then its OK button closes it.
  ModalScript script({ClickStep("Outer", 10), ClickStep("Inner", IDOK)});
  int r = DialogBox(nullptr, "NESTED", owner, ProbeProc);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(r, 42);
  EXPECT_EQ(innerResult, 1);
  EXPECT_TRUE(outerDisabledMeanwhile);
  EXPECT_TRUE(ownerDisabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowByText("Outer"), nullptr);
  EXPECT_EQ(FindWindowByText("Inner"), nullptr);
}

TEST_F(Dialogs, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
  HWND d = Modeless(MAKEINTRESOURCE(100));
  ASSERT_TRUE(d);
  PumpDialog(d);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
  std::vector<int> visited;
  for (int i = 0; i < 6; ++i) {
    Keys(d, {VK_TAB});
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  // The hidden button is skipped; after the last tab stop comes the first again.
  EXPECT_EQ(visited, (std::vector<int>{102, 103, 106, IDOK, IDCANCEL, 101}));
  // Shift stays down until Keys has pumped both tabs. From 101 they go back over the start to
  // IDCANCEL and then to IDOK.
  KeyDown(VK_SHIFT);
  Keys(d, {VK_TAB, VK_TAB});
  KeyUp(VK_SHIFT);
  PumpDialog(d);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
  // A disabled control is skipped too.
  EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
  Keys(d, {VK_TAB});
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
  // TRUE asks for the previous stop: back from 101 the disabled IDCANCEL is passed over, which
  // leaves IDOK. A null control starts the search at the beginning.
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(d, GetDlgItem(d, 101), TRUE)), IDOK);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(d, nullptr, FALSE)), 101);
}

TEST_F(Dialogs, ArrowsMoveWithinAGroupAndCheckAutomaticRadioButtons) {
  RecordCommands();
  HWND d = Modeless(MAKEINTRESOURCE(100));
  CheckRadioButton(d, 103, 105, 103);
  SetFocus(GetDlgItem(d, 103));
  // Checking the button and setting the focus may send commands of their own, which must not count
  // among the four expected below.
  commands.clear();
  Keys(d, {VK_DOWN});
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 104);
  EXPECT_EQ(IsDlgButtonChecked(d, 104), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, 103), 0u);
  Keys(d, {VK_DOWN, VK_DOWN});  // wraps inside the group
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
  Keys(d, {VK_UP});
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 105);
  // One click for each arrow: 104, then 105 and 103 by wrapping, then 105 by going up.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].first, 104);
  EXPECT_EQ(HIWORD(commands[0].second), BN_CLICKED);
  // The group's tab stop is the checked one.
  SetFocus(GetDlgItem(d, 102));
  Keys(d, {VK_TAB});
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 105);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(d, GetDlgItem(d, 103), TRUE)), 105);
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels) {
  RecordCommands();
  HWND d = Modeless(MAKEINTRESOURCE(100));
  // The low word is the default button's id and the high word says that there is one.
  EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  struct Case {
    const char* what;
    std::function<void()> before;
    int key;
    int id;
  };
  // The cases build on each other in one dialog: the fourth changes the default while the focus is
  // still in the edit from the third. WM_NEXTDLGCTL with TRUE takes a control handle and moves the
  // default along with the focus, which a plain SetFocus from a program does not promise.
  const std::vector<Case> cases = {
      {"from the edit", [&] { SetFocus(GetDlgItem(d, 101)); }, VK_RETURN, IDOK},
      {"a push button tabbed to", [&] { SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 106), TRUE); }, VK_RETURN,
       106},
      {"back in the edit", [&] { SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, 101), TRUE); }, VK_RETURN, IDOK},
      {"a new default", [&] { SendMessage(d, DM_SETDEFID, 106, 0); }, VK_RETURN, 106},
      {"escape", [] {}, VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    // Cleared after the preparation, because moving the focus can send notifications too.
    commands.clear();
    Keys(d, {c.key});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, c.id);
    EXPECT_EQ(LOWORD(commands[0].second), HandleToWord(GetDlgItem(d, c.id)));
    EXPECT_EQ(HIWORD(commands[0].second), BN_CLICKED);
  }
  // The default look follows: the button that Enter presses is drawn as the default.
  EXPECT_EQ(SendDlgItemMessage(d, 106, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
}

TEST_F(Dialogs, EscapeSendsIdCancelWithoutACancelButton) {
  RecordCommands();
  HWND d = Modeless(MAKEINTRESOURCE(200));
  commands.clear();
  Keys(d, {VK_ESCAPE});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, IDCANCEL);
  // No control sent the command, so there is no handle in the low word.
  EXPECT_EQ(LOWORD(commands[0].second), 0);
  // So does closing it.
  commands.clear();
  SendMessage(d, WM_CLOSE, 0, 0);
  // Pumped so that the command is seen whether it was sent or posted.
  PumpDialog(d);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, IDCANCEL);
}

TEST_F(Dialogs, MnemonicsPressButtonsAndLabelsPassOn) {
  RecordCommands();
  HWND d = Modeless(MAKEINTRESOURCE(100));
  // The focus starts on a push button, which does not take letters as text.
  SetFocus(GetDlgItem(d, IDOK));
  commands.clear();
  KeyDown(VK_MENU);
  PressKey('L');
  KeyUp(VK_MENU);
  PumpDialog(d);
  EXPECT_EQ(IsDlgButtonChecked(d, 102), 1u);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, 102);
  KeyDown(VK_MENU);
  PressKey('N');
  KeyUp(VK_MENU);
  PumpDialog(d);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);  // the label names the edit after it
  // In the edit the letter is typed, not a mnemonic.
  Keys(d, {'A'});
  EXPECT_EQ(DlgItemText(d, 101), "a");
}

TEST_F(Dialogs, ItemCalls) {
  HWND d = Modeless(MAKEINTRESOURCE(100));
  struct Case {
    const char* text;
    BOOL fSigned;
    UINT value;
    BOOL ok;
  };
  // The accepted range is that of 16 bits: -32768 to 32767 signed, 0 to 65535 unsigned. So "32768"
  // fails signed and passes unsigned, and "70000" fails. Spaces around the number are allowed, a
  // plus sign or trailing letter is not, and a failure gives 0.
  const std::vector<Case> cases = {
      {"123", TRUE, 123, TRUE},  {"  -45", TRUE, (UINT)-45, TRUE},
      {"-45", FALSE, 0, FALSE},  {"12a", TRUE, 0, FALSE},
      {"", FALSE, 0, FALSE},     {"70000", FALSE, 0, FALSE},
      {"32768", TRUE, 0, FALSE}, {"32768", FALSE, 32768, TRUE},
      {" 7 ", FALSE, 7, TRUE},   {"-32768", TRUE, (UINT)-32768, TRUE},
      {"+5", TRUE, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(d, 101, c.text);
    // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 101, &ok, c.fSigned), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_EQ(GetDlgItemInt(d, 999, nullptr, TRUE), 0u);
  SetDlgItemInt(d, 101, (UINT)-5, TRUE);
  EXPECT_EQ(DlgItemText(d, 101), "-5");
  SetDlgItemInt(d, 101, 65535, FALSE);
  EXPECT_EQ(DlgItemText(d, 101), "65535");
  char buf[4];
  // Four bytes hold three characters and the terminator, so "65535" is cut to "655" and the count
  // leaves the terminator out.
  EXPECT_EQ(GetDlgItemText(d, 101, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "655");
  CheckRadioButton(d, 103, 105, 104);
  // Gives each button its own decimal digit, so one number checks all three: 10 means 104 alone,
  // while 11 would mean that 103 was still checked as well.
  EXPECT_EQ(IsDlgButtonChecked(d, 103) + IsDlgButtonChecked(d, 104) * 10 + IsDlgButtonChecked(d, 105) * 100, 10u);
  CheckDlgButton(d, 102, 1);
  EXPECT_EQ(IsDlgButtonChecked(d, 102), 1u);
  EXPECT_EQ(SendDlgItemMessage(d, 999, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(IsDlgButtonChecked(d, 999), 0u);
}

TEST_F(Dialogs, DialogUnitsComeFromTheDialogFont) {
  HWND d = Modeless(MAKEINTRESOURCE(100));
  LONG system = GetDialogBaseUnits();
  EXPECT_GT(LOWORD(system), 3);
  EXPECT_GT(HIWORD(system), 8);
  // The edit sits at 50,5 and is 100 x 13 dialog units.
  RECT units{50, 5, 150, 18};
  // Horizontal units are quarters of the font's base width and vertical ones eighths of its
  // height. With a base of 6 by 13, x 50 becomes 75 and y 5 becomes 8.
  MapDialogRect(d, &units);
  RECT edit;
  GetWindowRect(GetDlgItem(d, 101), &edit);
  POINT origin{0, 0};
  // GetWindowRect answers in screen coordinates and MapDialogRect in the dialog's client ones, so
  // the client origin has to be subtracted.
  ClientToScreen(d, &origin);
  EXPECT_EQ(edit.left - origin.x, units.left);
  EXPECT_EQ(edit.top - origin.y, units.top);
  EXPECT_EQ(edit.right - edit.left, units.right - units.left);
  // The template's 8-point font is smaller than the system font.
  RECT sys{0, 0, 4, 8}, own{0, 0, 4, 8};
  // A rectangle of 4 by 8 units is exactly one base unit, so its mapped right and bottom are the
  // base width and height themselves.
  MapDialogRect(d, &own);
  MapDialogRect(nullptr, &sys);
  EXPECT_EQ(sys.right, LOWORD(system));
  EXPECT_LT(own.bottom, sys.bottom);
  EXPECT_TRUE(SendMessage(d, WM_GETFONT, 0, 0));
}

TEST_F(Dialogs, ControlsKeepTheirFramesWhenTheDialogPaintsUnderThem) {
  // The dialog has no WS_CLIPCHILDREN: its background goes under its controls first, and the
  // controls' frames come after it.
  HWND d = Modeless(MAKEINTRESOURCE(100));
  PumpDialog(d);
  // TRUE asks for the background to be erased, which is what would wipe out frames drawn too
  // early.
  InvalidateRect(d, nullptr, TRUE);
  PumpDialog(d);
  RECT r;
  GetWindowRect(GetDlgItem(d, 101), &r);
  EXPECT_EQ(ScreenPixel(r.left, (r.top + r.bottom) / 2), 0x000000u);
  // The bottom of a window rectangle is exclusive, so the last row of the frame is one above it.
  EXPECT_EQ(ScreenPixel((r.left + r.right) / 2, r.bottom - 1), 0x000000u);
}

TEST_F(Dialogs, ModelessDialogsShowAndEndWithoutDisablingTheOwner) {
  HWND d = CreateDialog(nullptr, "TOOL", owner, ProbeProc);
  ASSERT_TRUE(d);
  EXPECT_TRUE(IsWindowVisible(d));  // WS_VISIBLE in the template
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
  // For a modeless dialog this hides the window and does not destroy it, so the test destroys it
  // below.
  EXPECT_TRUE(EndDialog(d, 3));
  EXPECT_FALSE(IsWindowVisible(d));
  EXPECT_TRUE(IsWindow(d));  // a modeless dialog is destroyed by its owner
  // A window that is not a dialog is refused.
  EXPECT_FALSE(EndDialog(owner, 1));
  DestroyWindow(d);
}

TEST_F(Dialogs, MessageResultsAndTheProcedureAnswer) {
  probe.handler = [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m == WM_USER + 100) {
      // The procedure's BOOL only says that the message was handled; the value for the sender goes
      // through this slot.
      SetWindowLong(d, DWL_MSGRESULT, 1234);
      return TRUE;
    }
    return m == WM_INITDIALOG;
  };
  HWND d = Modeless(MAKEINTRESOURCE(200));
  EXPECT_EQ(SendMessage(d, WM_USER + 100, 0, 0), 1234);
  // An unhandled message gives 0, so the 1234 stored before does not leak into it.
  EXPECT_EQ(SendMessage(d, WM_USER + 101, 0, 0), 0);
}

// Stores a serialized template as a file in the fuzz seed directory, making the directory if
// needed, so the tests that build templates also supply the seeds.
void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "dialog_template";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

TEST_F(Dialogs, TemplatesInGlobalMemory) {
  kv::res::Dialog t(0, 0, 80, 40, WS_POPUP | WS_CAPTION);
  t.Caption("Memory").DefPushButton("OK", IDOK, 10, 10, 50, 14);
  std::vector<uint8_t> bytes = t.Serialize();
  WriteSeed("button", bytes);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)bytes.size());
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  ModalScript script({ClickStep("Memory", IDOK)});
  // The modal call takes the memory handle, whereas CreateDialogIndirect below takes a pointer, so
  // the block is locked around that one.
  EXPECT_EQ(DialogBoxIndirect(nullptr, h, owner, ProbeProc), IDOK);
  const void* p = GlobalLock(h);
  HWND d = CreateDialogIndirect(nullptr, p, owner, ProbeProc);
  EXPECT_TRUE(d);
  GlobalUnlock(h);
  // LockResource's pointer is global memory: the class library's way.
  HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(200), RT_DIALOG);
  HGLOBAL loaded = LoadResource(nullptr, res);
  HWND fromResource = CreateDialogIndirect(nullptr, LockResource(loaded), owner, ProbeProc);
  EXPECT_TRUE(fromResource);
  UnlockResource(loaded);
  FreeResource(loaded);
  // A template that is not in global memory has no known size and is refused.
  EXPECT_EQ(CreateDialogIndirect(nullptr, bytes.data(), owner, ProbeProc), nullptr);
  // Every truncation of a template is refused, never read past its end.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    // A request for zero bytes would not give an ordinary block, so the empty case uses one byte,
    // which is still too short for a template.
    HGLOBAL cut = GlobalAlloc(GMEM_MOVEABLE, (DWORD)std::max<size_t>(n, 1));
    if (n) memcpy(GlobalLock(cut), bytes.data(), n);
    GlobalUnlock(cut);
    EXPECT_EQ(DialogBoxIndirect(nullptr, cut, owner, ProbeProc), -1);
    GlobalFree(cut);
  }
  GlobalFree(h);
}

// Sends the builder's output through the parser the dialog manager side provides, so a field
// written at the wrong place or width shows up as a wrong value here.
TEST_F(Dialogs, TheTemplateBuilderKeepsWhatItWasGiven) {
  kv::res::Dialog t(3, 4, 120, 60, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
  t.Caption("Built").Font(8, "MS Sans Serif").Class("MyDialog").Menu(5);
  t.LText("&Label", -1, 1, 2, 30, 8);
  t.Control("KorvelSlider", "", 1008, 10, 12, 20, 40, WS_VISIBLE | WS_TABSTOP | 0x0002, WS_EX_TRANSPARENT, {1, 2, 3});
  t.ComboBox(1023, 5, 60, 56, 43, CBS_DROPDOWNLIST | WS_VSCROLL);
  t.Icon(101, 12, 100, 5);
  WriteSeed("everything", t.Serialize());
  auto parsed = kv::user::dialogs::ParseDialogTemplate(t.Serialize());
  ASSERT_TRUE(parsed);
  // DS_SETFONT was not passed in; giving a font adds it.
  EXPECT_EQ(parsed->style, (DWORD)(DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(parsed->x, 3);
  EXPECT_EQ(parsed->cy, 60);
  EXPECT_EQ(parsed->caption, "Built");
  EXPECT_EQ(parsed->pointSize, 8);
  EXPECT_EQ(parsed->face, "MS Sans Serif");
  EXPECT_TRUE(parsed->hasClass);
  EXPECT_EQ(parsed->cls.text, "MyDialog");
  EXPECT_TRUE(parsed->hasMenu);
  EXPECT_EQ(parsed->menu.id, 5);
  ASSERT_EQ(parsed->items.size(), 4u);
  const auto& label = parsed->items[0];
  EXPECT_EQ(label.cls.text, "STATIC");
  EXPECT_EQ(label.text.text, "&Label");
  // Ids are stored in 16 bits, so -1 comes back as 0xFFFF.
  EXPECT_EQ(label.id, 0xFFFF);
  EXPECT_EQ(label.style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT));
  const auto& slider = parsed->items[1];
  EXPECT_EQ(slider.cls.text, "KorvelSlider");
  EXPECT_EQ(slider.style, (DWORD)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x0002));
  EXPECT_EQ(slider.exStyle, (DWORD)WS_EX_TRANSPARENT);
  // The control's creation data has to survive byte for byte.
  EXPECT_EQ(slider.data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(slider.cx, 20);
  EXPECT_EQ(parsed->items[2].cls.text, "COMBOBOX");
  // The icon's title is a resource number, 101, and not a string; 12 is the control's own id.
  EXPECT_EQ(parsed->items[3].text.isId, true);
  EXPECT_EQ(parsed->items[3].text.id, 101);
}

TEST(DialogInit, LayoutTheClassLibraryReads) {
  kv::res::DialogInit init;
  init.Items(1071, CB_ADDSTRING, {"1", "15"});
  // Each record is the control id, the message, a four-byte length and the text, low byte first:
  // 1071 is 0x042F, written 2F 04. The length counts the terminator, so "15" has 3. A zero word in
  // place of an id ends the list.
  std::vector<uint8_t> want = {0x2F, 0x04, 0x03, 0x04, 2, 0, 0, 0, '1', 0,  //
                               0x2F, 0x04, 0x03, 0x04, 3, 0, 0, 0, '1', '5', 0, 0, 0};
  EXPECT_EQ(init.Serialize(), want);
}

TEST_F(Dialogs, ADialogFromAModulesResourcesWithItsOwnControlClass) {
  ScopedProgramDirectory dir(KV_TEST_MODULE_DIR);
  HINSTANCE mod = LoadLibrary("DLGMOD.DLL");
  // Values up to 32 are error codes and not module handles.
  ASSERT_GT((uintptr_t)mod, 32u);
  HWND dial = nullptr;
  probe.handler = [&](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      dial = GetDlgItem(d, 11);
      EXPECT_EQ(GetDlgCtrlID((HWND)w), 12);  // the dial answers DLGC_STATIC: no tab stop
      return TRUE;
    }
    if (m == WM_COMMAND && w == IDOK) EndDialog(d, 9);
    return FALSE;
  };
  ModalScript script({ClickStep("Module dialog", IDOK)});
  EXPECT_EQ(DialogBox(mod, "MODDLG", owner, ProbeProc), 9);
  ASSERT_TRUE(dial);
  // The control went with its dialog, even though its class belongs to the module.
  EXPECT_FALSE(IsWindow(dial));
  // A script is used up by one dialog, so each run needs its own.
  ModalScript again({ClickStep("Module dialog", IDOK)});
  EXPECT_EQ(DialogBox(mod, MAKEINTRESOURCE(7), owner, ProbeProc), 9);
  // The program's own dialog names the module's global class.
  ModalScript custom({ClickStep("Custom", IDOK)});
  // Back to the default handling, so OK now gives IDOK instead of the handler's 9.
  probe.handler = nullptr;
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(400), owner, ProbeProc), IDOK);
  // Once the module is gone, so is its class.
  FreeLibrary(mod);
  // The same template worked a moment ago; what has changed is that its control class is no longer
  // registered.
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(400), owner, ProbeProc), -1);
}

}  // namespace
}  // namespace kv::test
