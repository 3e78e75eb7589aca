// The edit control: typing and the keys, selection, notifications for typed and program-set text,
// the limit, read-only mode, the clipboard and undo, line queries, subclassing, multi-line
// scrolling.
#include <cstring>

#include "platform/kernel/memory.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Drives an edit control and checks its text, its selection and the notifications its parent
// hears. Edit makes a focused control with an empty notification record, so a test sees only what
// its own steps cause. Input goes in either as direct messages, which are handled before the call
// returns, or as simulated keys and mouse, which need PumpMessages before the result is read.
// Successive ExpectCodes calls each list only what arrived since the one before.
class Edits : public ControlTest {
 protected:
  // Taking the focus itself notifies the parent, so the record is cleared after SetFocus and not
  // before it.
  HWND Edit(DWORD style = ES_AUTOHSCROLL | WS_BORDER, const char* text = "", int cx = 200, int cy = 24) {
    HWND e = Make("EDIT", text, style, 10, 10, cx, cy, 200);
    SetFocus(e);
    notes.clear();
    return e;
  }
  // EM_GETSEL packs both ends into one value, the start in the low word and the end in the high
  // word, so positions here are limited to 16 bits.
  static std::pair<int, int> Sel(HWND e) {
    DWORD s = (DWORD)SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(s), HIWORD(s)};
  }
  // Both ends travel as words in lParam, so -1 arrives as 0xFFFF and the control has to read that
  // as its special value. An end below the start is passed on unchanged, which puts the caret at
  // the left.
  static void SetSel(HWND e, int start, int end) { SendMessage(e, EM_SETSEL, 0, MAKELPARAM(start, end)); }
  // Sends straight to the window procedure, with no key messages and no queue. The cast keeps
  // characters above 127 from being sign-extended in wParam.
  static void SendChars(HWND e, const char* s) {
    for (; *s; ++s) SendMessage(e, WM_CHAR, (unsigned char)*s, 1);
  }
};

TEST_F(Edits, TypedTextNotifiesUpdateThenChangeForEachCharacter) {
  HWND e = Make("EDIT", "", ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 24, 200);
  SetFocus(e);
  ExpectCodes({EN_SETFOCUS});
  TypeText("ab");
  PumpMessages();
  EXPECT_EQ(TextOf(e), "ab");
  EXPECT_EQ(Sel(e), std::make_pair(2, 2));
  ExpectNotes({{WM_COMMAND, 200, EN_UPDATE},
               {WM_COMMAND, 200, EN_CHANGE},
               {WM_COMMAND, 200, EN_UPDATE},
               {WM_COMMAND, 200, EN_CHANGE}});
  HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 10, 50, 50, 20, 201);
  SetFocus(other);
  ExpectCodes({EN_KILLFOCUS});
}

TEST_F(Edits, TextSetByTheProgramNotifiesBeforeTheCallReturns) {
  HWND e = Edit();
  std::string seen;
  // Reads the text from inside the notification, which shows that the new text is already in place
  // when EN_CHANGE arrives.
  onCommand = [&](int, int code) {
    if (code == EN_CHANGE) seen = TextOf(e);
  };
  SetWindowText(e, "12.50");
  EXPECT_EQ(seen, "12.50");
  ExpectCodes({EN_UPDATE, EN_CHANGE});
  // Setting the whole text leaves the caret at the start and the modify flag clear, which is why
  // the "x" below lands in front and why only that replacement counts as a modification.
  EXPECT_EQ(Sel(e), std::make_pair(0, 0));
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "x");
  ExpectCodes({EN_UPDATE, EN_CHANGE});
  EXPECT_EQ(TextOf(e), "x12.50");
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 1);
  // Setting a selection changes no text and says nothing.
  SetSel(e, 1, 3);
  ExpectCodes({});
}

TEST_F(Edits, SelectionsClampAndTheCaretIsAtTheEnd) {
  HWND e = Edit(ES_AUTOHSCROLL | WS_BORDER, "00:45.000");
  struct Case {
    int start, end;
    std::pair<int, int> sel;
  };
  // The text has 9 characters, so an end of 100 becomes 9, a range of 50 to 60 collapses to 9, 9,
  // and an end of -1 selects up to 9. A reversed pair is reported in ascending order.
  const std::vector<Case> cases = {
      {2, 5, {2, 5}}, {5, 2, {2, 5}}, {0, -1, {0, 9}}, {3, 100, {3, 9}}, {50, 60, {9, 9}}, {4, 4, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
    SetSel(e, c.start, c.end);
    EXPECT_EQ(Sel(e), c.sel);
  }
  // A start of -1 drops the selection and keeps the caret.
  SetSel(e, 6, 1);
  // The reversed selection before this has its caret at 1, so dropping it leaves 1, 1 and not 6,
  // 6.
  SetSel(e, -1, 0);
  EXPECT_EQ(Sel(e), std::make_pair(1, 1));
  // Shift+Right from a selection made right to left extends from the caret.
  SetSel(e, 6, 2);
  // The anchor is 6 and the caret 2. One step right moves the caret to 3 and shrinks the selection
  // to 3 to 6; extending from the right end would have given 2 to 7.
  KeyDown(VK_SHIFT);
  PressKey(VK_RIGHT);
  KeyUp(VK_SHIFT);
  PumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(3, 6));
}

TEST_F(Edits, CharactersAndEditingKeys) {
  struct Case {
    const char* what;
    const char* text;
    int start, end;
    unsigned ch;  // a WM_CHAR, or 0 for the Delete key
    const char* result;
    int caret;
    bool notified;
  };
  const std::vector<Case> cases = {
      {"printable replaces the selection", "00:45.000", 0, 5, '1', "1.000", 1, true},
      {"printable inserts at the caret", "ac", 1, 1, 'b', "abc", 2, true},
      {"backspace deletes before the caret", "abc", 2, 2, 8, "ac", 1, true},
      {"backspace at the start does nothing", "abc", 0, 0, 8, "abc", 0, false},
      {"backspace deletes the selection", "abcd", 1, 3, 8, "ad", 1, true},
      {"control characters insert nothing", "abc", 1, 1, 2, "abc", 1, false},
      {"tab inserts nothing in one line", "abc", 1, 1, '\t', "abc", 1, false},
      {"enter inserts nothing in one line", "abc", 3, 3, '\r', "abc", 3, false},
      {"delete removes after the caret", "abc", 1, 1, 0, "ac", 1, true},
      {"delete at the end does nothing", "abc", 3, 3, 0, "abc", 3, false},
  };
  HWND e = Edit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowText(e, c.text);
    SetSel(e, c.start, c.end);
    // SetWindowText has just notified for the starting text, and that must not count towards the
    // case.
    notes.clear();
    // Delete has no character message and acts on the key press, so it needs its own path.
    if (c.ch)
      SendMessage(e, WM_CHAR, c.ch, 1);
    else
      SendMessage(e, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(TextOf(e), c.result);
    EXPECT_EQ(Sel(e), std::make_pair(c.caret, c.caret));
    // An edit that changes nothing must stay silent, with no EN_UPDATE either.
    ExpectCodes(c.notified ? std::vector<int>{EN_UPDATE, EN_CHANGE} : std::vector<int>{});
  }
}

TEST_F(Edits, TheLimitCutsInsertionsWithEnMaxText) {
  HWND e = Edit();
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  SendChars(e, "abcd");
  EXPECT_EQ(TextOf(e), "abc");
  // Three characters fit and notify in pairs; the fourth is refused and gives EN_MAXTEXT alone.
  ExpectCodes({EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT});
  SetSel(e, 1, 2);
  // Replacing "b" leaves two characters, so with a limit of 3 only "X" of "XYZ" fits. The cut is
  // reported before the text changes.
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) "XYZ");
  EXPECT_EQ(TextOf(e), "aXc");
  ExpectCodes({EN_MAXTEXT, EN_UPDATE, EN_CHANGE});
  // Text the program sets is not cut.
  SetWindowText(e, "longer");
  EXPECT_EQ(TextOf(e), "longer");
}

TEST_F(Edits, WithoutAutomaticScrollingTypingStopsAtTheRightEdge) {
  // Without ES_AUTOHSCROLL the width is the limit: a box 40 wide cannot hold 40 capital Ws, so the
  // last one must be refused.
  HWND e = Edit(WS_BORDER, "", 40);
  for (int i = 0; i < 40; ++i) SendMessage(e, WM_CHAR, 'W', 1);
  int n = GetWindowTextLength(e);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 40);
  EXPECT_EQ(Codes().back(), EN_MAXTEXT);
}

TEST_F(Edits, ReadOnlyRefusesTheUserButTakesReplaceSel) {
  HWND e = Edit(ES_AUTOHSCROLL | WS_BORDER, "fixed");
  EXPECT_TRUE(SendMessage(e, EM_SETREADONLY, TRUE, 0));
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & ES_READONLY);
  // Selects everything first, so that any of the user's actions below would visibly change the
  // text if it were let through.
  SetSel(e, 0, 5);
  SendChars(e, "x\b");
  SendMessage(e, WM_KEYDOWN, VK_DELETE, 1);
  SendMessage(e, WM_CLEAR, 0, 0);
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(e), "fixed");
  ExpectCodes({});
  SetSel(e, 5, 5);
  SendMessage(e, EM_REPLACESEL, 0, (LPARAM) " text");
  EXPECT_EQ(TextOf(e), "fixed text");
  ExpectCodes({EN_UPDATE, EN_CHANGE});
}

TEST_F(Edits, ClipboardAndUndo) {
  HWND e = Edit(ES_AUTOHSCROLL | WS_BORDER, "hello world");
  SetSel(e, 0, 5);
  SendMessage(e, WM_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  // The handle still belongs to the clipboard, so it is locked and read but not freed.
  EXPECT_STREQ((const char*)GlobalLock(h), "hello");
  GlobalUnlock(h);
  CloseClipboard();
  SendMessage(e, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(e), " world");
  SetSel(e, 6, 6);
  notes.clear();
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(e), " worldhello");
  ExpectCodes({EN_UPDATE, EN_CHANGE});
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), " world");
  SendMessage(e, EM_UNDO, 0, 0);  // undoing the undo gives the paste back
  EXPECT_EQ(TextOf(e), " worldhello");
  SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  // Typing runs join one undo step; a single-line edit pastes the first line only.
  SetWindowText(e, "");
  SendChars(e, "abc");
  SendMessage(e, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), "");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The text takes 8 characters and a terminator, 9 bytes of the 12.
  HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, 12);
  strcpy((char*)GlobalLock(t), "one\r\ntwo");
  GlobalUnlock(t);
  // On success the clipboard owns the block, so the test must not free it.
  SetClipboardData(CF_TEXT, t);
  CloseClipboard();
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(e), "one");
}

TEST_F(Edits, LineQueries) {
  HWND one = Edit(ES_AUTOHSCROLL | WS_BORDER, "single");
  char buf[16] = {};
  *(WORD*)buf = 4;
  // The first word of the buffer gives its capacity on entry. The copied line has no terminator,
  // so the string is built from the returned length.
  EXPECT_EQ(SendMessage(one, EM_GETLINE, 0, (LPARAM)buf), 4);
  EXPECT_EQ(std::string(buf, 4), "sing");
  EXPECT_EQ(SendMessage(one, EM_LINELENGTH, 0, 0), 6);
  EXPECT_EQ(SendMessage(one, EM_GETLINECOUNT, 0, 0), 1);

  HWND multi =
      Make("EDIT", "first\r\nsecond line\r\n\r\nlast", ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER, 10, 60, 200, 80, 201);
  EXPECT_EQ(SendMessage(multi, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(multi, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessage(multi, EM_LINEINDEX, 3, 0), 22);
  EXPECT_EQ(SendMessage(multi, EM_LINEINDEX, 4, 0), -1);
  EXPECT_EQ(SendMessage(multi, EM_LINEFROMCHAR, 9, 0), 1);
  EXPECT_EQ(SendMessage(multi, EM_LINELENGTH, 9, 0), 11);
  EXPECT_EQ(SendMessage(multi, EM_LINELENGTH, 20, 0), 0);
  *(WORD*)buf = sizeof buf;
  // The earlier text overwrote the capacity word, so it has to be written again before each call
  // that relies on it.
  EXPECT_EQ(SendMessage(multi, EM_GETLINE, 1, (LPARAM)buf), 11);
  EXPECT_EQ(std::string(buf, 11), "second line");
  EXPECT_EQ(SendMessage(multi, EM_GETLINE, 9, (LPARAM)buf), 0);
}

TEST_F(Edits, MultiLineReadOnlyBoxFilledByReplaceSelScrollsToTheCaret) {
  HWND box = Make("EDIT", "", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, 10, 10, 160, 60, 300);
  SendMessage(box, WM_CLEAR, 0, 0);
  for (int i = 0; i < 12; ++i) {
    std::string line = "Line " + std::to_string(i) + "\r\n";
    SendMessage(box, EM_REPLACESEL, 0, (LPARAM)line.c_str());
  }
  // Each of the 12 strings ends in a line break, so an empty thirteenth line follows the last one.
  EXPECT_EQ(SendMessage(box, EM_GETLINECOUNT, 0, 0), 13);
  int first = (int)SendMessage(box, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(first, 0);
  EXPECT_EQ(GetScrollPos(box, SB_VERT), first);
  SendMessage(box, EM_LINESCROLL, 0, MAKELPARAM(-100, 0));
  EXPECT_EQ(SendMessage(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(box, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(box, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  // Long lines without ES_AUTOHSCROLL wrap at the width.
  HWND wrap = Make("EDIT", "", ES_MULTILINE | WS_BORDER, 200, 10, 80, 200, 301);
  SetWindowText(wrap, "a few words that do not fit on one line of this box");
  // The text has no line breaks, so the extra lines can come only from wrapping.
  EXPECT_GT(SendMessage(wrap, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(Edits, UppercaseAndTheMouse) {
  HWND e = Edit(ES_AUTOHSCROLL | ES_UPPERCASE | WS_BORDER);
  SendChars(e, "mjpg");
  EXPECT_EQ(TextOf(e), "MJPG");
  RECT r;
  GetWindowRect(e, &r);
  Click(POINT{r.left + 3, (r.top + r.bottom) / 2});
  PumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(0, 0));
  // Moves the clock on so that the press that starts the drag is not taken as the second half of a
  // double click.
  clock.Advance(1000);
  Drag(POINT{r.left + 3, (r.top + r.bottom) / 2}, POINT{r.right - 3, (r.top + r.bottom) / 2});
  PumpMessages();
  EXPECT_EQ(Sel(e), std::make_pair(0, 4));
  // The drag needs the mouse capture, and it must be given up when the button is released.
  EXPECT_EQ(GetCapture(), nullptr);
}

// A subclass that takes digits itself and passes everything else to the edit.
WNDPROC gOriginal = nullptr;
// File-level state, because a window procedure has no place for a test's own context; the test
// resets the count before typing.
int gDigits = 0;
LRESULT CALLBACK DigitsOnly(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR && wParam >= '0' && wParam <= '9') {
    ++gDigits;
    return 0;
  }
  // gOriginal must be set before the next message reaches the window, so the test stores it
  // directly from SetWindowLongPtr.
  return CallWindowProc(gOriginal, hwnd, msg, wParam, lParam);
}

TEST_F(Edits, SubclassingKeepsTheOriginalProcedureReachable) {
  HWND e = Edit();
  gOriginal = (WNDPROC)SetWindowLongPtr(e, GWL_WNDPROC, (LONG_PTR)DigitsOnly);
  ASSERT_TRUE(gOriginal);
  EXPECT_EQ((WNDPROC)GetWindowLongPtr(e, GWL_WNDPROC), DigitsOnly);
  gDigits = 0;
  TypeText("a1b2");
  PumpMessages();
  // "a1b2" splits in two: the letters reach the edit through the original procedure, and the two
  // digits are only counted.
  EXPECT_EQ(TextOf(e), "ab");
  EXPECT_EQ(gDigits, 2);
  SetWindowLongPtr(e, GWL_WNDPROC, (LONG_PTR)gOriginal);
}

}  // namespace
}  // namespace kv::test
