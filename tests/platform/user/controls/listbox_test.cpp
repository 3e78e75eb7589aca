// The list box: sorting and searching without case, items and their data, notifications only for
// the user, owner drawing, scrolling, and LB_DIR over a folder made by the test.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Builds list boxes under a recording parent and checks their items, selection, scroll state and
// the messages the parent receives. List creates the control, Add fills it, Items reads it back
// through the list's own messages, and ItemPoint turns an index into a place to click. Direct
// messages act before they return, while clicks and keys need PumpMessages first. The owner-drawn
// tests replace the parent's handler and pass on to Hear whatever they do not answer, so the usual
// recording goes on. LB_DIR runs over a temporary folder that Folder creates and removes.
class ListBoxes : public ControlTest {
 protected:
  // The given style replaces the default one completely, so a test that passes its own must repeat
  // LBS_NOTIFY, LBS_HASSTRINGS or WS_VSCROLL if it needs them.
  HWND List(DWORD style = LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL, int cy = 100) {
    return Make("LISTBOX", "", style, 10, 10, 150, cy, 500);
  }
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so each buffer gets one extra
  // character, which is then cut off. This works only for lists that store strings.
  static std::vector<std::string> Items(HWND list) {
    std::vector<std::string> out;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      std::string s((size_t)SendMessage(list, LB_GETTEXTLEN, i, 0) + 1, '\0');
      SendMessage(list, LB_GETTEXT, i, (LPARAM)s.data());
      s.resize(s.size() - 1);
      out.push_back(s);
    }
    return out;
  }
  static void Add(HWND list, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
  }
  // The screen point of item i's middle.
  static POINT ItemPoint(HWND list, int i) {
    RECT r;
    SendMessage(list, LB_GETITEMRECT, i, (LPARAM)&r);
    // The item rectangle is in client coordinates, while clicks are made in screen coordinates.
    return ScreenPoint(list, 20, (r.top + r.bottom) / 2);
  }
};

TEST_F(ListBoxes, SortedListsKeepCaseInsensitiveOrder) {
  HWND l = List();
  // LB_ADDSTRING returns the index where the item landed: "Alpha" goes in front of "beta" at 0,
  // and "alpha2" between them at 1.
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "beta"), 0);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "Alpha"), 0);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "gamma"), 2);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "alpha2"), 1);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, (LPARAM) "BETA"), 3);  // after its equal
  EXPECT_EQ(Items(l), (std::vector<std::string>{"Alpha", "alpha2", "beta", "BETA", "gamma"}));
  // Inserting ignores the order.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, (LPARAM) "zulu"), 1);
  // An index of -1 appends. Five sorted items and "zulu" make six, so "last" gets index 6; 99 lies
  // past the end and is refused.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "last"), 6);
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 99, (LPARAM) "x"), LB_ERR);
  ExpectCodes({});
}

TEST_F(ListBoxes, FindingAndSelectingStrings) {
  HWND l = List(LBS_HASSTRINGS | WS_BORDER);
  Add(l, {"Intro", "intro", "Interlude", "Outro"});
  struct Case {
    UINT msg;
    int start;
    const char* s;
    int result;
  };
  // A search begins at the item after start and wraps around. From 0, "int" finds item 1; from 2
  // it tries "Outro", wraps and finds item 0. The exact form rejects "Inter", which is only a
  // prefix of "Interlude".
  const std::vector<Case> cases = {
      {LB_FINDSTRING, -1, "int", 0},       {LB_FINDSTRING, 0, "int", 1},
      {LB_FINDSTRING, 2, "int", 0},        {LB_FINDSTRING, -1, "OUT", 3},
      {LB_FINDSTRING, -1, "xyz", LB_ERR},  {LB_FINDSTRINGEXACT, -1, "INTRO", 0},
      {LB_FINDSTRINGEXACT, 0, "intro", 1}, {LB_FINDSTRINGEXACT, -1, "Inter", LB_ERR},
      {LB_SELECTSTRING, -1, "inte", 2},    {LB_SELECTSTRING, -1, "nothing", LB_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(MessageName(c.msg)) + " " + c.s);
    EXPECT_EQ(SendMessage(l, c.msg, (WPARAM)c.start, (LPARAM)c.s), c.result);
  }
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);  // the failed select left it
}

TEST_F(ListBoxes, ItemsDataAndDeletion) {
  HWND l = List(LBS_HASSTRINGS | WS_BORDER);
  Add(l, {"a", "b", "c", "d"});
  EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 2, 0x12345678), LB_OKAY);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 0x12345678);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 3, 0), 3);
  // Returns the number of items left, here 3. Items after the deleted one move down by one, so the
  // selected "d" goes from 3 to 2 and the data of "c" from 2 to 1.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);  // the selection moves with its item
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 0x12345678);
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 2, 0), 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);  // deleted with it
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, (WPARAM)-1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 7, 0), LB_ERR);
  // An index of -1 clears the selection, and LB_ERR is the normal answer to that.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, (WPARAM)-1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETSEL, 0, 0), 0);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
  ExpectCodes({});
}

TEST_F(ListBoxes, OnlyTheUserIsNotified) {
  struct Case {
    const char* what;
    DWORD style;
    std::function<void(HWND)> act;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"program selection", LBS_NOTIFY, [](HWND l) { SendMessage(l, LB_SETCURSEL, 1, 0); }, {}},
      {"click", LBS_NOTIFY, [](HWND l) { Click(ItemPoint(l, 1)); }, {LBN_SETFOCUS, LBN_SELCHANGE}},
      {"click without LBS_NOTIFY", 0, [](HWND l) { Click(ItemPoint(l, 1)); }, {LBN_SETFOCUS}},
      {"double click",
       LBS_NOTIFY,
       [](HWND l) {
         // With no clock step between them, the two clicks make a double click. The second lands
         // on the item already selected, so it gives LBN_DBLCLK and no further LBN_SELCHANGE.
         Click(ItemPoint(l, 2));
         Click(ItemPoint(l, 2));
       },
       {LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK}},
      {"keys",
       LBS_NOTIFY,
       [](HWND l) {
         SetFocus(l);
         // Each of the three presses lands on a different item, hence three selection changes.
         PressKey(VK_DOWN);
         PressKey(VK_DOWN);
         PressKey(VK_END);
       },
       {LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
      {"a letter",
       LBS_NOTIFY,
       [](HWND l) {
         SetFocus(l);
         TypeText("t");
       },
       {LBN_SETFOCUS, LBN_SELCHANGE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // LBS_NOTIFY comes from the case alone; without it the focus is still reported, but the
    // selection change is not.
    HWND l = List(c.style | LBS_HASSTRINGS | WS_BORDER);
    Add(l, {"one", "two", "three", "four"});
    // Drops anything recorded while the previous case's list was taken down.
    notes.clear();
    c.act(l);
    PumpMessages();
    ExpectCodes(c.codes);
    DestroyWindow(l);
    // Each case starts with the focus nowhere, so that LBN_SETFOCUS is due again, and with the
    // clock moved on, so that its first click does not pair with the last one.
    SetFocus(nullptr);
    clock.Advance(1000);
  }
}

TEST_F(ListBoxes, ClicksAndKeysMoveTheSelection) {
  HWND l = List(LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER);
  Add(l, {"one", "two", "three", "four"});
  // The click also gives the list the focus, which the key presses below depend on.
  Click(ItemPoint(l, 2));
  PumpMessages();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), l);
  PressKey(VK_UP);
  PumpMessages();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  PressKey(VK_HOME);
  PumpMessages();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
  // Typing a letter selects an item that starts with it, here "four" at index 3.
  TypeText("f");
  PumpMessages();
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListBoxes, ScrollingFollowsTheSelectionAndTheBarShowsWhenNeeded) {
  HWND l = List(LBS_NOTIFY | LBS_HASSTRINGS | WS_BORDER | WS_VSCROLL, 80);
  Add(l, {"a", "b"});
  // The list was created with WS_VSCROLL, yet the bit reads back clear: it tells whether the bar
  // is showing now, not what was asked for.
  EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll
  for (int i = 0; i < 20; ++i) SendMessage(l, LB_ADDSTRING, 0, (LPARAM)("item" + std::to_string(i)).c_str());
  EXPECT_TRUE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
  // Two items and 20 more make 22, so 21 is the last index and the list has to scroll to show it.
  SendMessage(l, LB_SETCURSEL, 21, 0);
  int top = (int)SendMessage(l, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(top, 0);
  EXPECT_EQ(GetScrollPos(l, SB_VERT), top);
  RECT item, client;
  SendMessage(l, LB_GETITEMRECT, 21, (LPARAM)&item);
  GetClientRect(l, &client);
  EXPECT_LE(item.bottom, client.bottom);
  EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1);
  // The thumb position travels in the low word of lParam and is counted in items.
  SendMessage(l, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(5, 0));
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 5);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxes, OwnerDrawnItemsWithoutStrings) {
  // Must be set before the list is created, because a list with fixed item height asks its parent
  // for that height then.
  measureHeight = 20;
  std::vector<DELETEITEMSTRUCT> deleted;
  std::vector<std::pair<DWORD, DWORD>> compared;
  SetRecorderHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_DELETEITEM) {
      // Copies the structure, since the pointer is good only while the message is being handled.
      deleted.push_back(*(DELETEITEMSTRUCT*)l);
      return TRUE;
    }
    if (m == WM_COMPAREITEM) {
      auto* c = (COMPAREITEMSTRUCT*)l;
      compared.emplace_back(c->itemData1, c->itemData2);
      // The sign of the answer sets the order, so the list sorts by ascending item data.
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    return Hear(m, w, l);
  });
  // Without LBS_HASSTRINGS the lParam of LB_ADDSTRING is the item's data and not a pointer to
  // text. Adding 30, 10 and 20 gives the order 10, 20, 30.
  HWND l = List(LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | WS_BORDER, 100);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 30), 0);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 10), 0);
  EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, 20), 1);
  EXPECT_FALSE(compared.empty());
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, (WPARAM)-1, 20), 1);  // data compared
  DWORD data = 0;
  // With no strings stored, LB_GETTEXT copies the item's four data bytes and returns 4.
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 0, (LPARAM)&data), 4);
  EXPECT_EQ(data, 10u);
  draws.clear();
  UpdateWindow(l);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].CtlType, (UINT)ODT_LISTBOX);
  EXPECT_EQ(draws[1].itemID, 1u);
  EXPECT_EQ(draws[1].itemData, 20u);
  // Item 1 starts one item height down, 1 * 20 = 20.
  EXPECT_EQ(draws[1].rcItem.top, 20);
  EXPECT_EQ(draws[1].hwndItem, l);
  recordDraws = true;
  SendMessage(l, LB_SETCURSEL, 1, 0);
  // Nothing was selected before, so only the new item is redrawn, and a selection made by the
  // program sends no LBN_SELCHANGE.
  ExpectNotes({{WM_DRAWITEM, 1, ODA_SELECT, ODS_SELECTED}});
  SendMessage(l, LB_DELETESTRING, 0, 0);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].itemData, 10u);
  EXPECT_EQ(deleted[0].CtlType, (UINT)ODT_LISTBOX);
  // Two items are still in the list; with the one deleted above, that makes three messages.
  DestroyWindow(l);
  EXPECT_EQ(deleted.size(), 3u);  // the rest go with the list
}

TEST_F(ListBoxes, VariableOwnerDrawnItemsAreMeasuredOneByOne) {
  std::vector<UINT> measured;
  SetRecorderHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      auto* mi = (MEASUREITEMSTRUCT*)l;
      measured.push_back(mi->itemData);
      // Heights follow the data: 5 gives 15 and 20 gives 30, so the second item spans 15 to 45.
      mi->itemHeight = 10 + mi->itemData;
      return TRUE;
    }
    return Hear(m, w, l);
  });
  HWND l = List(LBS_OWNERDRAWVARIABLE | WS_BORDER, 100);
  SendMessage(l, LB_ADDSTRING, 0, 5);
  SendMessage(l, LB_ADDSTRING, 0, 20);
  // Each item is measured once, in the order it was added.
  EXPECT_EQ(measured, (std::vector<UINT>{5, 20}));
  RECT r;
  SendMessage(l, LB_GETITEMRECT, 1, (LPARAM)&r);
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.bottom, 45);
}

// Owns a temporary directory for the length of a test. The path stays empty if the directory could
// not be made, so a test has to check it before adding files.
class Folder {
 public:
  Folder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvlbdirXXXXXX";
    // mkdtemp writes the chosen name over the trailing Xs, so it needs a writable buffer with its
    // own terminator.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) path = buf.data();
  }
  ~Folder() {
    if (path.empty()) return;
    std::error_code ec;
    // Gives the owner full rights to every entry before the tree is removed; a failed removal is
    // left in ec and ignored.
    for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  void File(const std::string& name, bool readOnly = false) {
    // The stream is a temporary and closes at the end of this statement, so the file is written
    // before chmod takes the write permission away.
    std::ofstream(path + "/" + name) << "x";
    if (readOnly) chmod((path + "/" + name).c_str(), 0444);
  }
  std::string path;
};

TEST_F(ListBoxes, DirListsMatchingFilesWithTheDosRules) {
  Folder f;
  ASSERT_FALSE(f.path.empty());
  f.File("a.afx");
  f.File("B.AFX");
  f.File("c.txt");
  f.File("e.afx", true);
  f.File(".hidden.afx");
  std::filesystem::create_directory(f.path + "/d.afx");
  struct Case {
    UINT attrs;
    std::vector<std::string> items;
  };
  // Without DDL_EXCLUSIVE, ordinary files are listed whatever the flags, which add directories or
  // hidden files to them. With it, only the kinds named appear. The pattern ignores case, so
  // "B.AFX" matches while "c.txt" is left out, and directories are shown in brackets.
  std::vector<Case> cases = {
      {DDL_READONLY, {"a.afx", "B.AFX", "e.afx"}},
      {DDL_READWRITE, {"a.afx", "B.AFX", "e.afx"}},
      {DDL_READONLY | DDL_DIRECTORY, {"[d.afx]", "a.afx", "B.AFX", "e.afx"}},
      {DDL_EXCLUSIVE | DDL_DIRECTORY, {"[d.afx]"}},
      {DDL_HIDDEN, {".hidden.afx", "a.afx", "B.AFX", "e.afx"}},
  };
  // Read-only means not writable for this user (root may write anything).
  if (access((f.path + "/e.afx").c_str(), W_OK) != 0) cases.push_back({DDL_EXCLUSIVE | DDL_READONLY, {"e.afx"}});
  HWND l = List(LBS_SORT | LBS_HASSTRINGS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    // LB_DIR adds to what is already there, so each case needs an emptied list.
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    std::string spec = f.path + "/*.afx";
    LRESULT last = SendMessage(l, LB_DIR, c.attrs, (LPARAM)spec.c_str());
    EXPECT_EQ(Items(l), c.items);
    // The result is the index of the last name added, so it is not negative when something
    // matched; with no match it is LB_ERR and the list stays empty.
    EXPECT_GE(last, 0);
  }
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  std::string none = f.path + "/*.zzz";
  EXPECT_EQ(SendMessage(l, LB_DIR, DDL_READONLY, (LPARAM)none.c_str()), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace kv::test
