// Menus from templates: the builder's resources loaded back (LoadMenu from this program's own
// resource block), the class menu of a window, and malformed templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/resbuild.h"
#include "platform/testsupport/menu_seam.h"
#include "platform/user/resmenu.h"
#include "tests/platform/user/fixture.h"

namespace kv::test {
namespace {

// One line per item, indented per level: "text|id|state".
void Dump(HMENU m, int depth, std::vector<std::string>& out) {
  // Goes depth first: the line of a pop-up comes before the lines of its items, which are indented
  // two spaces more.
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    char text[64];
    GetMenuString(m, i, text, sizeof text, MF_BYPOSITION);
    HMENU sub = GetSubMenu(m, i);
    UINT state = GetMenuState(m, i, MF_BYPOSITION);
    // The state of a pop-up has its item count in the high byte, which the mask drops: "&File"
    // with five items gives 5 * 256 + 16 = 1296, printed as 16. Other items print their state
    // whole, so a separator shows 2048.
    std::string line = std::string(depth * 2, ' ') + text + "|" +
                       (sub ? std::string("popup") : std::to_string(GetMenuItemID(m, i))) + "|" +
                       std::to_string(sub ? state & 0xFF : state);
    out.push_back(line);
    if (sub) Dump(sub, depth + 1, out);
  }
}

TEST(MenuResources, LoadMenuGivesTheTablesMenu) {
  HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(1));
  ASSERT_NE(m, nullptr);
  std::vector<std::string> got;
  Dump(m, 0, got);
  // Mirrors menu 1 of res/menu_test_res.cpp line for line; a change there needs the same change
  // here. States are sums of flags: 1 is grayed, 8 checked, 16 a pop-up.
  const std::vector<std::string> want = {
      "&File|popup|16",       "  &New\tCtrl+N|100|0",  "  &Open...|101|0", "  |0|2048",      "  &Recent|popup|16",
      "    &One|110|0",       "    &Two|111|0",        "  E&xit|102|0",    "&Edit|popup|16", "  &Undo\tCtrl+Z|200|1",
      "  Cu&t\tCtrl+X|201|0", "  &Copy\tCtrl+C|202|8", "&Go!|400|0",       "&Help|popup|16", "  &About...|301|0",
  };
  EXPECT_EQ(got, want);
  // No window took this menu over, so the test has to destroy it.
  DestroyMenu(m);
  HMENU named = LoadMenu(nullptr, "small");  // names match without case
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(named, 0), 0), 1u);
  DestroyMenu(named);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(77)), nullptr);
  EXPECT_EQ(LoadMenu(nullptr, "NONE"), nullptr);
}

TEST(MenuResources, ClassMenuComesWithTheWindowAndGoesWithIt) {
  // These tests do not use the UserTest fixture, so this one brings up its own window manager and
  // keeps it until the end of the scope.
  ScopedWindowManager wm;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "MenuClassTest";
  wc.lpszMenuName = MAKEINTRESOURCE(1);
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindow("MenuClassTest", "t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // CreateWindow got a null menu, so what the window has comes from lpszMenuName of its class.
  HMENU m = GetMenu(w);
  ASSERT_TRUE(IsMenu(m));
  HMENU file = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(IsMenu(file));
  UnregisterClass("MenuClassTest", nullptr);
}

TEST(MenuResources, MalformedTemplatesGiveNoMenu) {
  using kv::res::Bytes;
  // Writes a plain item: option word, id, text. A pop-up has no id word, so the cases below write
  // those by hand.
  auto item = [](Bytes& b, WORD flags, WORD id, const char* text) { b.U16(flags).U16(id).Str(text); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b;
    // The two header words are the version and the offset to the items. The item after them is
    // well formed, which leaves the version as the one thing wrong.
    b.U16(1).U16(0);
    item(b, MF_END, 1, "x");
    cases.push_back({"version 1", b.Take()});
  }
  {
    Bytes b;
    b.U16(0).U16(0);
    // Without MF_END the list goes on, and the reader meets the end of the bytes while looking for
    // the next item.
    item(b, 0, 1, "no end");
    cases.push_back({"no last item", b.Take()});
  }
  {
    Bytes b;
    b.U16(0).U16(0).U16(MF_END).U16(1).Raw("unterminated");
    cases.push_back({"text without NUL", b.Take()});
  }
  {
    Bytes b;
    b.U16(0).U16(200);
    item(b, MF_END, 1, "x");
    cases.push_back({"offset past the end", b.Take()});
  }
  {
    Bytes b;
    b.U16(0).U16(0);
    // Each level carries MF_END and is complete in itself, so the depth alone is what has to be
    // refused.
    for (int i = 0; i < 40; ++i) b.U16(MF_POPUP | MF_END).Str("deeper");
    item(b, MF_END, 1, "leaf");
    cases.push_back({"pop-ups nested 40 deep", b.Take()});
  }
  {
    Bytes b;
    b.U16(0).U16(0).U16(MF_END);
    cases.push_back({"cut after the option word", b.Take()});
  }
  // The bounded reader behind LoadMenu, each case in a buffer of exactly its size (a read past it
  // shows in the sanitizer build). The cases and a good template seed the reader's fuzzer.
  std::filesystem::path seeds = std::filesystem::path(KV_FUZZ_SEED_DIR) / "menu_template";
  std::filesystem::create_directories(seeds);
  auto seed = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(seeds / name, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(MenuFromTemplateBytes(cases[i].bytes), nullptr) << cases[i].what;
    // File names follow the position in cases, bad0 to bad5, so a case put in the middle renames
    // the seeds after it.
    seed("bad" + std::to_string(i), cases[i].bytes);
  }
  // The same shapes, well formed, load.
  Bytes ok;
  ok.U16(0).U16(0);
  // MF_END closes one level at a time: the one on "&Item" ends the pop-up, the one on "&Last" ends
  // the bar. That leaves two items at the top.
  ok.U16(MF_POPUP).Str("&P");
  item(ok, MF_END | MF_CHECKED, 5, "&Item");
  item(ok, MF_END, 6, "&Last");
  std::vector<uint8_t> good = ok.Take();
  seed("good", good);
  seed("table", kv::res::MenuTemplate({kv::res::Popup("&F", {kv::res::Item("&N\tCtrl+N", 1), kv::res::Separator(),
                                                             kv::res::Popup("&S", {kv::res::Item("&A", 2)})}),
                                       kv::res::Item("&Go", 3)}));
  // Takes a bare pointer with no length, so it is given the well-formed template; the malformed
  // ones go through MenuFromTemplateBytes, which knows the size.
  HMENU m = LoadMenuIndirect(good.data());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  EXPECT_EQ(GetMenuState(m, 5, MF_BYCOMMAND), (UINT)MF_CHECKED);  // MF_END is not kept as MF_HILITE
  EXPECT_EQ(GetMenuItemID(m, 1), 6u);
  DestroyMenu(m);
}

}  // namespace
}  // namespace kv::test
