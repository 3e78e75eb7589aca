// Menu objects built at run time: items by command and by position, states, texts, pop-ups and
// what happens to them, stale handles.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/menu.h"

namespace {

// Checks menu calls on one small tree of menus built in memory. Each test makes its own Tree,
// whose constructor fills the pop-ups and hangs them on the bar, and whose destructor destroys the
// bar with what still hangs on it. Items are then found by command, which searches down into
// pop-ups, or by position, which counts in the given menu alone. The handles kept in Tree let a
// test look straight at a pop-up after changing it through the bar.
std::string Text(HMENU m, UINT item, UINT flags) {
  char buf[64];
  GetMenuString(m, item, buf, sizeof buf, flags);
  return buf;
}

// A bar with "&File" (New 1, Open 2, separator, "&Recent" (A 10, B 11)) and "&Edit" (Cut 20).
struct Tree {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  HMENU edit = CreatePopupMenu();
  Tree() {
    AppendMenu(recent, MF_STRING, 10, "&A");
    AppendMenu(recent, MF_STRING, 11, "&B");
    AppendMenu(file, MF_STRING, 1, "&New\tCtrl+N");
    AppendMenu(file, MF_STRING | MF_GRAYED, 2, "&Open...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    // A pop-up item carries its menu's handle, as a word, in the argument that holds the command
    // id for other items.
    AppendMenu(file, MF_POPUP, (UINT_PTR)HandleToWord(recent), "&Recent");
    AppendMenu(edit, MF_STRING | MF_CHECKED, 20, "Cu&t");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)HandleToWord(file), "&File");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)HandleToWord(edit), "&Edit");
  }
  // Reaches only what is still attached, so a pop-up taken out with RemoveMenu has to go back in
  // before the Tree ends.
  ~Tree() { DestroyMenu(bar); }
};

TEST(MenuObjects, StructureAndQueries) {
  Tree t;
  EXPECT_EQ(GetMenuItemCount(t.bar), 2);
  EXPECT_EQ(GetSubMenu(t.bar, 0), t.file);
  EXPECT_EQ(GetSubMenu(t.bar, 2), nullptr);
  EXPECT_EQ(GetSubMenu(t.file, 0), nullptr);  // not a pop-up
  EXPECT_EQ(GetMenuItemID(t.file, 0), 1u);
  EXPECT_EQ(GetMenuItemID(t.file, 2), 0u);           // separator
  // 0xFFFFFFFF stands both for a pop-up and for a position past the end; GetSubMenu tells the two
  // apart.
  EXPECT_EQ(GetMenuItemID(t.file, 3), 0xFFFFFFFFu);  // pop-up
  EXPECT_EQ(GetMenuItemID(t.file, 9), 0xFFFFFFFFu);
  EXPECT_EQ(Text(t.file, 1, MF_BYCOMMAND), "&New\tCtrl+N");
  EXPECT_EQ(Text(t.bar, 10, MF_BYCOMMAND), "&A");  // found through the pop-ups
  EXPECT_EQ(Text(t.file, 3, MF_BYPOSITION), "&Recent");
  EXPECT_EQ(Text(t.file, 99, MF_BYCOMMAND), "");
  char small[4];
  // The size includes the terminating NUL: 4 bytes hold "&Ne" plus NUL, and the result counts the
  // 3 characters.
  EXPECT_EQ(GetMenuString(t.file, 1, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "&Ne");

  struct Case {
    HMENU menu;
    UINT item, flags, state;
  };
  // "&Recent" holds two items, so its state is (2 << 8) | 16 = 528. File has positions 0 to 3,
  // which makes 4 the first one to fail.
  const Case cases[] = {
      {t.file, 1, MF_BYCOMMAND, MF_ENABLED},
      {t.file, 2, MF_BYCOMMAND, MF_GRAYED},
      {t.bar, 20, MF_BYCOMMAND, MF_CHECKED},
      {t.file, 2, MF_BYPOSITION, MF_SEPARATOR},
      {t.file, 3, MF_BYPOSITION, (2u << 8) | MF_POPUP},  // a pop-up: its item count in the high byte
      {t.bar, 1, MF_BYPOSITION, (1u << 8) | MF_POPUP},
      {t.file, 77, MF_BYCOMMAND, 0xFFFFFFFF},
      {t.file, 4, MF_BYPOSITION, 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMenuState(c.menu, c.item, c.flags), c.state) << c.item << " " << c.flags;
}

TEST(MenuObjects, EnableAndCheckReturnThePreviousState) {
  Tree t;
  // The result is the state before the call: Tree made item 2 grayed, and the next call then sees
  // the MF_ENABLED set here.
  EXPECT_EQ(EnableMenuItem(t.bar, 2, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(t.bar, 2, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(t.file, 2, MF_BYCOMMAND), (UINT)MF_DISABLED);
  EXPECT_EQ(EnableMenuItem(t.file, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(t.bar, 11, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);  // two levels down
  EXPECT_EQ(GetMenuState(t.recent, 11, MF_BYCOMMAND), (UINT)MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(t.bar, 555, MF_BYCOMMAND), -1);
  EXPECT_EQ(EnableMenuItem(t.bar, 5, MF_BYPOSITION), -1);

  EXPECT_EQ(CheckMenuItem(t.bar, 20, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(t.bar, 20, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  // Position 0 of Edit is command 20 again, which the line above has just checked, so the previous
  // state is MF_CHECKED.
  EXPECT_EQ(CheckMenuItem(t.edit, 0, MF_BYPOSITION | MF_CHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(t.bar, 555, MF_BYCOMMAND | MF_CHECKED), -1);
  // Enabling leaves the check alone and the other way round.
  EnableMenuItem(t.bar, 20, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(GetMenuState(t.bar, 20, MF_BYCOMMAND), (UINT)(MF_CHECKED | MF_GRAYED));
}

TEST(MenuObjects, InsertModifyDeleteRemove) {
  Tree t;
  // Before a command (found in a pop-up), by position, past the end.
  ASSERT_TRUE(InsertMenu(t.bar, 11, MF_BYCOMMAND, 12, "&Middle"));
  // The new item goes in front of 11 in the pop-up that holds it, giving 10, 12, 11.
  EXPECT_EQ(GetMenuItemID(t.recent, 1), 12u);
  ASSERT_TRUE(InsertMenu(t.file, 0, MF_BYPOSITION, 3, "&First"));
  EXPECT_EQ(GetMenuItemID(t.file, 0), 3u);
  ASSERT_TRUE(InsertMenu(t.file, 0xFFFFFFFF, MF_BYPOSITION, 4, "&Last"));
  EXPECT_EQ(GetMenuItemID(t.file, GetMenuItemCount(t.file) - 1), 4u);
  // With no command 999 to insert before, the call fails instead of appending.
  EXPECT_FALSE(InsertMenu(t.bar, 999, MF_BYCOMMAND, 5, "x"));

  // Id, text and state are all replaced, so the item answers to 7 from here on and a lookup of 1
  // fails.
  ASSERT_TRUE(ModifyMenu(t.bar, 1, MF_BYCOMMAND | MF_CHECKED, 7, "&Renamed"));
  EXPECT_EQ(GetMenuState(t.file, 7, MF_BYCOMMAND), (UINT)MF_CHECKED);
  EXPECT_EQ(Text(t.file, 7, MF_BYCOMMAND), "&Renamed");
  EXPECT_EQ(GetMenuState(t.file, 1, MF_BYCOMMAND), 0xFFFFFFFF);

  // RemoveMenu keeps a pop-up alive, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(t.bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(t.edit));
  EXPECT_EQ(GetMenuItemCount(t.bar), 1);
  // Hangs Edit back on the bar, so that the Tree's destructor frees it again.
  ASSERT_TRUE(AppendMenu(t.bar, MF_POPUP, (UINT_PTR)HandleToWord(t.edit), "&Edit"));
  // Six items by now: 3, 7, 2, the separator, "&Recent" and 4. Deleting 12 changes the count of
  // Recent, not this one.
  int before = GetMenuItemCount(t.file);
  ASSERT_TRUE(DeleteMenu(t.bar, 12, MF_BYCOMMAND));  // a command inside a pop-up
  EXPECT_EQ(GetMenuItemCount(t.recent), 2);
  ASSERT_TRUE(DeleteMenu(t.file, 4, MF_BYPOSITION));  // "&Recent"
  EXPECT_FALSE(IsMenu(t.recent));
  EXPECT_EQ(GetMenuItemCount(t.file), before - 1);
  EXPECT_FALSE(DeleteMenu(t.file, 40, MF_BYPOSITION));
}

TEST(MenuObjects, PopupCannotHoldItself) {
  Tree t;
  // The bar holds File and File holds Recent, so this would close a loop two levels up. A search
  // descending into pop-ups would then come back to where it began.
  EXPECT_FALSE(AppendMenu(t.recent, MF_POPUP, (UINT_PTR)HandleToWord(t.bar), "loop"));
  EXPECT_FALSE(AppendMenu(t.file, MF_POPUP, (UINT_PTR)HandleToWord(t.file), "self"));
  EXPECT_FALSE(ModifyMenu(t.recent, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)HandleToWord(t.file), "loop"));
  EXPECT_FALSE(AppendMenu(t.file, MF_POPUP, 0xFFF0, "stale"));
  // The refused calls left the two items of Recent as they were.
  EXPECT_EQ(GetMenuItemCount(t.recent), 2);
}

TEST(MenuObjects, DestroyTakesThePopupsAndStaleHandlesFail) {
  // Copies of the handles outlive the Tree, whose destructor runs at the end of the block. They
  // cover the bar itself and pop-ups one and two levels down.
  HMENU bar, file, recent;
  {
    Tree t;
    bar = t.bar;
    file = t.file;
    recent = t.recent;
  }
  for (HMENU m : {bar, file, recent}) {
    EXPECT_FALSE(IsMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
    EXPECT_EQ(EnableMenuItem(m, 0, MF_BYPOSITION), -1);
    EXPECT_EQ(GetSubMenu(m, 0), nullptr);
    EXPECT_FALSE(DestroyMenu(m));
  }
  // A fresh menu does not take a handle just freed.
  HMENU fresh = CreateMenu();
  EXPECT_NE(fresh, bar);
  EXPECT_NE(fresh, recent);
  DestroyMenu(fresh);
  EXPECT_FALSE(IsMenu(nullptr));
}

}  // namespace
