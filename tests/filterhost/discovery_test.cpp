// Plug-in discovery: a folder's plug-ins found by their "_8BFM" resources without loading them,
// listed for a menu in list box order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/menu.h"
#include "tests/filterhost/ne_builder.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;

struct Item {
  UINT id;
  std::string name;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Item& i) { return os << i.id << " " << i.name; }

std::vector<Item> menuOf(LPMPITOOL tool) {
  HMENU menu = CreatePopupMenu();
  ZUNOTOOL_GETPLUGINMENUITEM(tool, menu);
  std::vector<Item> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256];
    GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
    items.push_back({GetMenuItemID(menu, i), text});
  }
  DestroyMenu(menu);
  return items;
}

std::string pathOf(LPMPITOOL tool, UINT id) {
  std::vector<char> path(_MAX_PATH);
  return ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool, id, path.data()) ? std::string(path.data()) : std::string("-");
}

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::test::RegisterRecorderClass();
    window = kv::test::CreateRecorder(&log, "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    tool = ZUNOTOOL_NEW(window);
    ASSERT_NE(tool, nullptr);
    SetScript(nullptr);
    ClearCalls();

    folder.AddFixture("gamma.eff");
    folder.AddFixture("alpha.eff", "Alpha.EFF");
    folder.AddFixture("beta.eff");
    folder.AddFixture("noentry.eff");
    folder.AddFixture("nores.eff");
    folder.AddFixture("other.eff");
    folder.AddFixture("ctrl.eff");
    folder.AddFixture("tab.eff");
    folder.AddFixture("line.eff");
    folder.AddFixture("beta.eff", "readme.txt");
    folder.AddFile("notelf.eff", std::vector<uint8_t>{'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
    NeOptions sixteen;
    sixteen.text = "Sixteen";
    folder.AddFile("ne16.eff", NeImage(sixteen));
    std::filesystem::create_directory(folder.Path() + "/folder.eff");
  }
  void TearDown() override { ZUNOTOOL_DELETE(tool); }

  kv::test::MessageLog log;  // outlives the windows that record into it
  kv::test::ScopedWindowManager windows;
  MessageBoxRecorder boxes;
  HWND window = nullptr;
  LPMPITOOL tool = nullptr;
  TempFolder folder;
};

TEST_F(Discovery, AFolderIsListedByItsResourcesWithoutLoadingAnything) {
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  // Sorted without case. Not listed: a file that is no shared object, a shared object without the
  // resource or with another type only, a 16-bit Windows file, a folder, a file of another pattern.
  // A control character gives the file's name; a name beginning with a TAB is empty and gets no
  // item, which leaves its id unused.
  EXPECT_EQ(
      menuOf(tool),
      (std::vector<Item>{
          {40001, "Alpha"}, {40002, "Beta"}, {40003, "ctrl"}, {40004, "Gamma"}, {40005, "Line"}, {40006, "No Entry"}}));
  EXPECT_EQ(pathOf(tool, 40001), folder.Path() + "/Alpha.EFF");
  EXPECT_EQ(pathOf(tool, 40007), folder.Path() + "/tab.eff");
  EXPECT_EQ(pathOf(tool, 40008), "-");
  EXPECT_TRUE(Calls().empty());
  for (const char* name : {"alpha.eff", "Alpha.EFF", "beta.eff", "gamma.eff", "nores.eff", "noentry.eff"})
    EXPECT_EQ(GetModuleHandle(name), nullptr) << name;
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Discovery, ScansAddToTheList) {
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, (folder.Path() + "/").c_str(), nullptr, nullptr));
  const std::vector<Item> first = menuOf(tool);
  // The same folder again adds nothing.
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  EXPECT_EQ(menuOf(tool), first);
  // A second folder comes after the first.
  TempFolder second;
  second.AddFixture("beta.eff", "delta.eff");
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, second.Path().c_str(), nullptr, nullptr));
  std::vector<Item> both = first;
  both.push_back({40008, "Beta"});
  EXPECT_EQ(menuOf(tool), both);
  EXPECT_EQ(pathOf(tool, 40008), second.Path() + "/delta.eff");
  // Another pattern.
  ZUNOTOOL_NEWBROWSE(tool);
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), "*.txt", nullptr));
  EXPECT_EQ(menuOf(tool), (std::vector<Item>{{40001, "Beta"}}));
  // A folder without matching files, and one that does not exist, add nothing.
  EXPECT_FALSE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), "*.none", nullptr));
  EXPECT_FALSE(ZUNOTOOL_SCANPLUGIN(tool, (folder.Path() + "/missing").c_str(), nullptr, nullptr));
  EXPECT_EQ(menuOf(tool), (std::vector<Item>{{40001, "Beta"}}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Discovery, ARelativeFolderIsTheCurrentDirectorysAndListsAbsolutePaths) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const BOOL found = ZUNOTOOL_SCANPLUGIN(tool, ".", "gamma.eff", nullptr);
  std::filesystem::current_path(before);
  ASSERT_TRUE(found);
  EXPECT_EQ(pathOf(tool, 40001), folder.Path() + "/gamma.eff");
}

TEST_F(Discovery, ThePlugInsBesideZunotByDefault) {
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, nullptr, nullptr, nullptr));
  std::vector<std::string> names;
  for (const Item& item : menuOf(tool)) names.push_back(item.name);
  std::vector<std::string> simple;
  for (const std::string& n : names)
    if (n == "B&&W Dither" || n == "Negative" || n == "Sharpen" || n == "Average") simple.push_back(n);
  EXPECT_EQ(simple, (std::vector<std::string>{"B&&W Dither", "Negative", "Sharpen", "Average"}));
  char dir[_MAX_PATH];
  ASSERT_GT(GetModuleFileName(GetModuleHandle("zunot.so"), dir, sizeof dir), 0);
  const std::string zunotFolder = std::filesystem::path(dir).parent_path().string();
  bool sawNegative = false;
  for (const Item& item : menuOf(tool))
    if (item.name == "Negative") {
      EXPECT_EQ(pathOf(tool, item.id), zunotFolder + "/fxinv.eff");
      sawNegative = true;
    }
  EXPECT_TRUE(sawNegative);
}

TEST_F(Discovery, AListedPlugInWithoutItsEntryFailsAtItsRun) {
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  HGLOBAL image = MakeDib(Pattern(2, 2));
  ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, image));
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40006, TRUE), ZUNOT_RUN_FAILED);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Bad Plug-in address");
  EXPECT_EQ(boxes.Boxes()[0].caption, "zunot.dll");
  // The listed ones with the entry run from the plug-ins folder.
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40004, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(Calls().front(), "gamma.eff 2");
  FreeDib(image);
}

TEST_F(Discovery, TheNameOfOneFile) {
  char name[ZUNOT_NAME_SIZE];
  ASSERT_TRUE(ZUNOTOOL_GETPLUGINNAME(tool, (folder.Path() + "/Alpha.EFF").c_str(), nullptr, name));
  EXPECT_STREQ(name, "Alpha");
  // A 16-bit file is read, though never listed.
  ASSERT_TRUE(ZUNOTOOL_GETPLUGINNAME(tool, (folder.Path() + "/ne16.eff").c_str(), nullptr, name));
  EXPECT_STREQ(name, "Sixteen");
  ASSERT_TRUE(ZUNOTOOL_GETPLUGINNAME(tool, (folder.Path() + "/other.eff").c_str(), "_OTHR", name));
  EXPECT_STREQ(name, "Other");
  // Without a fallback to the file name.
  ASSERT_TRUE(ZUNOTOOL_GETPLUGINNAME(tool, (folder.Path() + "/ctrl.eff").c_str(), "_8BFM", name));
  EXPECT_STREQ(name, "Bad\x01Name");
  for (const char* file : {"other.eff", "nores.eff", "notelf.eff", "folder.eff", "missing.eff"})
    EXPECT_FALSE(ZUNOTOOL_GETPLUGINNAME(tool, (folder.Path() + "/" + file).c_str(), nullptr, name)) << file;
}

}  // namespace
