// The combo box: notifications in the platform's order for the user's actions and none for the
// program's, the drop-down list under the mouse and the keys, owner drawing, CBS_SIMPLE.
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Drives a combo box in the fixture's shown parent window with messages, mouse input and keys, and
// compares what the parent hears as whole sequences. Combo() makes the control with four unsorted
// items and empties the record, so what creation sent does not count. Mouse and key input needs
// PumpMessages before its results are checked. ExpectCodes and ExpectNotes empty the record as
// they compare, so successive checks cover successive steps.
class Combos : public ControlTest {
 protected:
  HWND Combo(DWORD type = CBS_DROPDOWN, DWORD extra = CBS_HASSTRINGS | WS_VSCROLL | CBS_AUTOHSCROLL) {
    // The id is above 32767 on purpose of the comparison: read as a signed 16-bit number it would
    // come back as -32737 and the ids in the notes would not match.
    HWND c = Make("COMBOBOX", "", type | extra | WS_TABSTOP, 20, 20, 160, 120, 32799);
    for (const char* s : {"Intro", "Verse", "Chorus", "Outro"}) SendMessage(c, CB_ADDSTRING, 0, (LPARAM)s);
    notes.clear();
    return c;
  }
  static RECT Dropped(HWND c) {
    RECT r;
    SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&r);
    return r;
  }
  // The screen point of item i of the dropped list, and of the drop button.
  static POINT ListItem(HWND c, int i) {
    RECT w;
    GetWindowRect(c, &w);
    int h = (int)SendMessage(c, CB_GETITEMHEIGHT, 0, 0);
    // The list is taken to start at the closed window's bottom edge with a one-pixel border, and
    // to be unscrolled. With rows 16 high, item 2 gives bottom + 1 + 32 + 8, the middle of its
    // row.
    return POINT{w.left + 30, w.bottom + 1 + i * h + h / 2};
  }
  static POINT Button(HWND c) {
    RECT w;
    GetWindowRect(c, &w);
    return POINT{w.right - 5, (w.top + w.bottom) / 2};
  }
  static std::string Item(HWND c, int i) {
    // CB_GETLBTEXT takes no buffer size, so the buffer must be longer than the items used here. It
    // starts zeroed, so a failed call gives an empty string.
    char buf[64] = {};
    SendMessage(c, CB_GETLBTEXT, i, (LPARAM)buf);
    return buf;
  }
};

TEST_F(Combos, WhatTheProgramDoesSendsNoNotification) {
  HWND c = Combo();
  SetWindowText(c, "Bridge");
  EXPECT_EQ(TextOf(c), "Bridge");
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(TextOf(c), "Chorus");
  // The search starts at the top for -1 and matches a prefix without case, so "out" finds "Outro"
  // at index 3.
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "out"), 3);
  EXPECT_EQ(TextOf(c), "Outro");
  SendMessage(c, CB_ADDSTRING, 0, (LPARAM) "Coda");
  SendMessage(c, CB_DELETESTRING, 0, 0);
  SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(0, 2));
  // The list is already closed, so this must not send a CBN_CLOSEUP.
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(TextOf(c), "");
  // Nothing has emptied the record since Combo(), so this covers all the calls above.
  ExpectCodes({});
}

TEST_F(Combos, ItemsAndSearchesMirrorTheListBox) {
  HWND c = Combo();
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(Item(c, 1), "Verse");
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 2, 0), 6);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "chorus"), 2);  // without case
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Chor"), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "Chor"), 2);
  // An index out of range is refused and removes nothing.
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, (WPARAM)-1, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 77), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 77);
  // The combo box is as high as its field; the dropped rectangle is the height it was made with.
  RECT w, d = Dropped(c);
  GetWindowRect(c, &w);
  // The field's height depends on the font, so this is a loose bound, well below the 120 the
  // window was made with.
  EXPECT_LT(w.bottom - w.top, 40);
  EXPECT_EQ(d.bottom - d.top, 120);
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL);  // the list has the scroll bar
}

TEST_F(Combos, TypingInTheFieldNotifiesEditUpdateAndEditChange) {
  HWND c = Combo();
  SetFocus(c);
  ExpectCodes({CBN_SETFOCUS});
  TypeText("Ve");
  PumpMessages();
  EXPECT_EQ(TextOf(c), "Ve");
  ExpectNotes({{WM_COMMAND, 32799, CBN_EDITUPDATE},
               {WM_COMMAND, 32799, CBN_EDITCHANGE},
               {WM_COMMAND, 32799, CBN_EDITUPDATE},
               {WM_COMMAND, 32799, CBN_EDITCHANGE}});
  // A limit keeps the field to what it stores.
  SendMessage(c, CB_LIMITTEXT, 9, 0);
  // Emptied by the program, so that the limit of nine is met by typed characters alone: of the
  // fourteen typed, the first nine stay.
  SetWindowText(c, "");
  TypeText("LongerThanNine");
  PumpMessages();
  EXPECT_EQ(TextOf(c), "LongerTha");
  HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 300, 20, 40, 20, 1);
  notes.clear();
  SetFocus(other);
  ExpectCodes({CBN_KILLFOCUS});
}

TEST_F(Combos, ChoosingWithTheMouse) {
  HWND c = Combo();
  // Neither an index nor CB_ERR, which is -1, so a handler that never ran cannot pass for an
  // answer.
  int selAtEndOk = -2;
  std::string textAtChange;
  // Runs inside the notification itself, so it sees the selection and the field as they are at
  // that moment, not after the list has closed.
  onCommand = [&](int, int code) {
    if (code == CBN_SELENDOK) selAtEndOk = (int)SendMessage(c, CB_GETCURSEL, 0, 0);
    if (code == CBN_SELCHANGE) textAtChange = TextOf(c);
  };
  // Matches no item, so the field's old text can be told from a chosen one.
  SetWindowText(c, "typed");
  Click(Button(c));
  PumpMessages();
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  ExpectCodes({CBN_SETFOCUS, CBN_DROPDOWN});
  Click(ListItem(c, 2));
  PumpMessages();
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  ExpectCodes({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE});
  EXPECT_EQ(selAtEndOk, 2);          // the selection is set first
  EXPECT_EQ(textAtChange, "typed");  // the field follows after the notifications
  EXPECT_EQ(TextOf(c), "Chorus");
  EXPECT_EQ(GetCapture(), nullptr);
  // Pressing on the button and releasing over an item chooses it in one go.
  clock.Advance(1000);
  Drag(Button(c), ListItem(c, 0));
  PumpMessages();
  // There is no CBN_SETFOCUS this time, as the combo box kept the focus from the first click.
  ExpectCodes({CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE});
  EXPECT_EQ(TextOf(c), "Intro");
}

TEST_F(Combos, ClosingWithoutAChoiceCancelsAndPutsTheSelectionBack) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SendMessage(c, CB_SETCURSEL, 1, 0);
  struct Case {
    const char* what;
    std::function<void()> close;
  };
  const std::vector<Case> cases = {
      {"Escape", [] { PressKey(VK_ESCAPE); }},
      {"a press outside",
       [] {
         Click(POINT{600, 400});
       }},
      {"a press on the button", [&] { Click(Button(c)); }},
  };
  // The cases share one combo box, so each also depends on the one before it having put the
  // selection back to 1.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clock.Advance(1000);
    Click(Button(c));
    PumpMessages();
    ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    MouseMove(ListItem(c, 3));  // moving over the list shows another item selected
    PumpMessages();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
    // Drops CBN_DROPDOWN, and the CBN_SETFOCUS of the first round, to leave just what closing
    // sends.
    notes.clear();
    k.close();
    PumpMessages();
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    ExpectCodes({CBN_SELENDCANCEL, CBN_CLOSEUP});
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(c), "Verse");
  }
}

TEST_F(Combos, TheKeys) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<int> keys;  // pressed with the combo box focused
    std::vector<int> codes;
    int sel;
  };
  // Item 1 is selected at the start of each case. In a closed list a key sends CBN_SELENDOK before
  // CBN_SELCHANGE; in a dropped one CBN_SELCHANGE comes with the move and the end code with the
  // closing. F4 twice moves nothing, so no CBN_SELCHANGE is sent, and Escape goes back to 1
  // although the move to 2 was announced.
  const std::vector<Case> cases = {
      {"down in a closed list", CBS_DROPDOWNLIST, {VK_DOWN}, {CBN_SELENDOK, CBN_SELCHANGE}, 2},
      {"up in a closed field", CBS_DROPDOWN, {VK_UP}, {CBN_SELENDOK, CBN_SELCHANGE}, 0},
      {"F4, down, Enter",
       CBS_DROPDOWNLIST,
       {VK_F4, VK_DOWN, VK_RETURN},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
       2},
      {"F4, down, Escape",
       CBS_DROPDOWN,
       {VK_F4, VK_DOWN, VK_ESCAPE},
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP},
       1},
      {"F4 twice", CBS_DROPDOWNLIST, {VK_F4, VK_F4}, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}, 1},
      {"home and end",
       CBS_DROPDOWNLIST,
       {VK_END, VK_HOME},
       {CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HWND c = Combo(k.type);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    SetFocus(c);
    notes.clear();
    for (int vk : k.keys) PressKey(vk);
    PumpMessages();
    ExpectCodes(k.codes);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), k.sel);
    EXPECT_EQ(TextOf(c), Item(c, k.sel));
    // The next case makes its combo box at the same place with the same id. Codes sent while this
    // one goes are dropped by the clear in Combo().
    DestroyWindow(c);
  }
}

TEST_F(Combos, LeavingWhileDroppedCancelsBeforeKillFocus) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 300, 20, 40, 20, 1);
  SetFocus(c);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  // Drops the codes of taking the focus and opening the list. What follows comes from SetFocus
  // alone, which sends its notifications before it returns, so no pump is needed.
  notes.clear();
  SetFocus(other);
  ExpectCodes({CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Combos, OwnerDrawnListsWithoutStringsDrawForTheCombo) {
  // Has to be set before the combo box is made, because a fixed-height owner-drawn control asks
  // for its item height during creation.
  measureHeight = 18;
  HWND c = Combo(CBS_DROPDOWNLIST, CBS_OWNERDRAWFIXED | WS_VSCROLL);
  // Without CBS_HASSTRINGS the control stores the lParam itself as item data, so the four items
  // from Combo() are bare pointers and have to go before the colours are added.
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  for (DWORD colour : {0x0000FFu, 0x00FF00u, 0xFF0000u}) SendMessage(c, CB_ADDSTRING, 0, (LPARAM)colour);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 18);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 0x00FF00);
  SendMessage(c, CB_SETCURSEL, 0, 0);
  draws.clear();
  UpdateWindow(c);
  // The first UpdateWindow flushes painting that was still due; this makes sure there is a fresh
  // paint, whose last request is the closed field showing item 0.
  InvalidateRect(c, nullptr, FALSE);
  UpdateWindow(c);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, (UINT)ODT_COMBOBOX);
  EXPECT_EQ(draws.back().hwndItem, c);
  EXPECT_EQ(draws.back().itemID, 0u);
  EXPECT_EQ(draws.back().itemData, 0x0000FFu);
  draws.clear();
  Click(Button(c));
  PumpMessages();
  // The dropped list's items, drawn on the combo box's behalf.
  ASSERT_GE(draws.size(), 3u);
  for (const DRAWITEMSTRUCT& d : draws) {
    EXPECT_EQ(d.CtlType, (UINT)ODT_COMBOBOX);
    EXPECT_EQ(d.CtlID, 32799u);
    EXPECT_EQ(d.hwndItem, c);
  }
  notes.clear();
  Click(ListItem(c, 2));
  PumpMessages();
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(Combos, SimpleCombosKeepTheirListShown) {
  HWND c = Combo(CBS_SIMPLE);
  RECT w;
  GetWindowRect(c, &w);
  EXPECT_EQ(w.bottom - w.top, 120);
  int h = (int)SendMessage(c, CB_GETITEMHEIGHT, 0, 0);
  int field = (int)SendMessage(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
  // The list begins under the field, whose height CB_GETITEMHEIGHT gives for -1. With a field of
  // 20 and rows of 16 this is top + 20 + 1 + 16 + 8, the middle of item 1.
  POINT item{w.left + 20, w.top + field + 1 + h + h / 2};
  Click(item);
  PumpMessages();
  EXPECT_EQ(TextOf(c), "Verse");
  // The list is always shown in this style, so there is neither a CBN_DROPDOWN nor a CBN_CLOSEUP.
  ExpectCodes({CBN_SETFOCUS, CBN_SELENDOK, CBN_SELCHANGE});
  // The same point with no time added on the clock, so the two clicks make a double click.
  Click(item);
  PumpMessages();
  EXPECT_EQ(Codes().back(), CBN_DBLCLK);
}

}  // namespace
}  // namespace kv::test
