// The tool behind ZUNOT's exports: windows and images it accepts, menu ids, the settings it keeps
// between runs and for whom, and what it refuses while a run dispatches messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filterhost/FotoHandle.h"
#include "filterhost/zunot.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/menu.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;

// Builds a handle in the form the tool keeps between runs: a master block whose data member points
// to a second block of n bytes. Both stay locked, so the raw pointers remain valid from run to
// run, and both are zeroed, so a run counter starts at 0. The plug-in side never frees it; the
// tests expect the tool to.
FOTOHANDLE allocHandle(uint32_t n) {
  auto* master = static_cast<FOTOMASTER*>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FOTOMASTER))));
  master->data = GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n));
  master->tag = FOTO_TAG;
  return master;
}

// GlobalHandle finds the block a pointer belongs to and gives null once that block is freed, so a
// stale pointer can be asked about without reading through it.
bool isLive(const void* p) { return p && GlobalHandle(p) != nullptr; }

// A plug-in that keeps its settings as the framework does: a data handle on its first call, a
// parameters handle when it has none, and a run counter in the parameter block. It cancels its
// dialog when told to.
struct SettingsPlayer {
  // What one dialog or prepare call was handed, taken before the script fills in anything missing:
  // 0 and null mean that the tool had nothing to pass on, and runs is then -1.
  struct Received {
    std::string plugin;
    intptr_t data;
    FOTOHANDLE parameters;
    int runs;  // the counter it found
  };
  std::vector<Received> received;
  bool cancelDialog = false;

  int16_t operator()(const std::string& plugin, int16_t selector, FilterRecord* r, intptr_t* data, int16_t* result) {
    *result = 0;
    // Only these two calls are recorded, so a run with the dialog adds two entries and one without
    // it adds one. This must come before the next lines, which create the missing handles.
    if (selector == filterSelectorParameters || selector == filterSelectorPrepare)
      received.push_back(
          {plugin, *data, r->parameters, r->parameters ? *static_cast<int*>(FotoData(r->parameters)) : -1});
    if (*data == 0) *data = reinterpret_cast<intptr_t>(allocHandle(sizeof(void*)));
    if (!r->parameters) r->parameters = allocHandle(sizeof(int));
    // The cancel comes after both handles exist, so even a cancelled run leaves settings for the
    // tool to take back.
    if (selector == filterSelectorParameters && cancelDialog) *result = 1;
    if (selector == filterSelectorStart) {
      // Counted at start, so a prepare call finds the number of earlier runs that got that far.
      ++*static_cast<int*>(FotoData(r->parameters));
      // An empty rectangle asks for no pixels, so no continue call follows.
      r->inRect = r->outRect = Rect{0, 0, 0, 0};
    }
    return *result;
  }
};

// A tool on a recorder window with a 3 by 2 image set, and an empty folder for plug-ins. The image
// stays the test's own: the tool uses it, but the test frees it.
class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kv::AllowModuleFolder(FixtureFolder()));
    kv::test::RegisterRecorderClass();
    window = kv::test::CreateRecorder(&log, "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    tool = ZUNOTOOL_NEW(window);
    ASSERT_NE(tool, nullptr);
    image = MakeDib(Pattern(3, 2));
    ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, image));
    ClearCalls();
    SetScript(nullptr);
  }
  // The tool goes before the image it refers to. A test that has already deleted the tool sets it
  // to null, which ZUNOTOOL_DELETE accepts. The script is dropped because it may refer to
  // variables of a test body that has ended.
  void TearDown() override {
    ZUNOTOOL_DELETE(tool);
    SetScript(nullptr);
    FreeDib(image);
  }

  // Lists alpha, beta and gamma from a folder of their own.
  void ScanThree() {
    folder.AddFixture("alpha.eff");
    folder.AddFixture("beta.eff");
    folder.AddFixture("gamma.eff");
    ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  }

  kv::test::MessageLog log;  // outlives the windows that record into it
  kv::test::ScopedWindowManager windows;
  MessageBoxRecorder boxes;
  HWND window = nullptr;
  LPMPITOOL tool = nullptr;
  HGLOBAL image = nullptr;
  TempFolder folder;
};

// A destroyed window's handle is not null but names no window any more, so the tool has to find
// out whether the window exists. Deleting a null tool is allowed.
TEST(ToolWindow, OnlyARealWindowGetsATool) {
  kv::test::ScopedWindowManager windows;
  EXPECT_EQ(ZUNOTOOL_NEW(nullptr), nullptr);
  HWND gone = CreateWindow("static", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(ZUNOTOOL_NEW(gone), nullptr);
  ZUNOTOOL_DELETE(nullptr);
}

TEST_F(Tool, ImagesItRefuses) {
  SetScript([](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorStart) r->inRect = r->outRect = Rect{0, 0, 0, 0};
    return 0;
  });
  struct Case {
    const char* name;
    std::function<HGLOBAL()> make;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"8 bits", [&] { return MakeDib(Pattern(4, 4), 8); }, "Wrong image format (24-bit image required)"},
      {"32 bits", [&] { return MakeDib(Pattern(4, 4), 32); }, "Wrong image format (24-bit image required)"},
      {"top-down rows",
       [&] {
         HGLOBAL h = MakeDib(Pattern(4, 4));
         static_cast<BITMAPINFOHEADER*>(GlobalLock(h))->biHeight = -4;
         GlobalUnlock(h);
         return h;
       },
       "Wrong image format (24-bit image required)"},
      {"pixels beyond the block",
       [&] {
         HGLOBAL h = MakeDib(Pattern(4, 4));
         // Forty rows of 12 bytes need 480, while the block was made for 4 rows, 48 bytes.
         static_cast<BITMAPINFOHEADER*>(GlobalLock(h))->biHeight = 40;
         GlobalUnlock(h);
         return h;
       },
       "Wrong image format (24-bit image required)"},
      {"no block", [] { return HGLOBAL{}; }, "Bad image pointer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    HGLOBAL h = c.make();
    EXPECT_FALSE(ZUNOTOOL_SETIMAGE(tool, h));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(boxes.Boxes()[0].caption, "zunot.dll");
    FreeDib(h);
  }
  // The image accepted before is still the one that runs.
  int16_t width = 0;
  // Notes the width the plug-in is told: 3 for the image from SetUp, where the refused ones made
  // here are 4 wide.
  SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    width = r->imageSize.h;
    if (selector == filterSelectorStart) r->inRect = r->outRect = Rect{0, 0, 0, 0};
    return 0;
  });
  EXPECT_EQ(ZUNOTOOL_NEWPLUGIN(tool, (FixtureFolder() + "/alpha.eff").c_str()), ZUNOT_RUN_DONE);
  EXPECT_EQ(width, 3);
}

// Two ways to have nothing to run: a tool with a list but no image, and one with an image but an
// id outside its list. Neither reaches a plug-in or shows a message.
TEST_F(Tool, RunsWithoutAnImageOrAnEntryFailSilently) {
  LPMPITOOL empty = ZUNOTOOL_NEW(window);
  ASSERT_NE(empty, nullptr);
  folder.AddFixture("alpha.eff");
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(empty, folder.Path().c_str(), nullptr, nullptr));
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(empty, ID_PLUGIN_FIRST, TRUE), ZUNOT_RUN_FAILED);
  ZUNOTOOL_DELETE(empty);
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  // With one plug-in listed only 40001 is valid; 40000 and 40002 are its neighbours on either
  // side.
  for (UINT id : {40000u, 40002u, 40100u, 0u}) EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, id, TRUE), ZUNOT_RUN_FAILED) << id;
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(boxes.Boxes().empty());
}

// An id is 40001 plus the place in the list, which is in order of the file names. The menu, the
// path lookup and the run must agree on it, and the last two refuse both the id before the first
// and the one after the last.
TEST_F(Tool, MenuIdsFollowTheList) {
  ScanThree();
  HMENU menu = CreatePopupMenu();
  EXPECT_TRUE(ZUNOTOOL_GETPLUGINMENUITEM(tool, menu));
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  const char* names[] = {"Alpha", "Beta", "Gamma"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetMenuItemID(menu, i), static_cast<UINT>(40001 + i));
    char text[64];
    GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, names[i]);
  }
  DestroyMenu(menu);
  EXPECT_FALSE(ZUNOTOOL_GETPLUGINMENUITEM(tool, nullptr));

  std::vector<char> path(_MAX_PATH);
  ASSERT_TRUE(ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool, 40002, path.data()));
  EXPECT_EQ(std::string(path.data()), folder.Path() + "/beta.eff");
  EXPECT_FALSE(ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool, 40004, path.data()));
  EXPECT_FALSE(ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool, 40000, path.data()));

  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40003, FALSE), ZUNOT_RUN_DONE);
  // A run without the dialog is prepare, start and finish, numbered 2, 3 and 5; there is no
  // continue call, 4, in between.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"gamma.eff 2", "gamma.eff 3", "gamma.eff 5"}));
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40004, FALSE), ZUNOT_RUN_FAILED);
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40000, FALSE), ZUNOT_RUN_FAILED);

  ZUNOTOOL_NEWBROWSE(tool);
  menu = CreatePopupMenu();
  EXPECT_FALSE(ZUNOTOOL_GETPLUGINMENUITEM(tool, menu));
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  DestroyMenu(menu);
}

TEST_F(Tool, SettingsCarryOverBetweenRunsOfTheSamePlugIn) {
  ScanThree();
  SettingsPlayer player;
  SetScript(std::ref(player));
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, TRUE), ZUNOT_RUN_DONE);
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  ASSERT_EQ(player.received.size(), 3u);  // the dialog, then two prepares
  EXPECT_EQ(player.received[0].data, 0);
  EXPECT_EQ(player.received[0].parameters, nullptr);
  // This entry is the first run's prepare, after its dialog call made the handles. The second
  // run's prepare must get the same two pointers back.
  const intptr_t alphaData = player.received[1].data;
  const FOTOHANDLE alphaParameters = player.received[1].parameters;
  EXPECT_NE(alphaData, 0);
  EXPECT_EQ(player.received[2].data, alphaData);
  EXPECT_EQ(player.received[2].parameters, alphaParameters);
  EXPECT_EQ(player.received[2].runs, 1);

  // Another plug-in in between: it starts without them, and alpha's are freed.
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40002, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(player.received[3].plugin, "beta.eff");
  EXPECT_EQ(player.received[3].data, 0);
  EXPECT_EQ(player.received[3].parameters, nullptr);
  // The tool holds the settings of one plug-in at a time: beta's run costs alpha its blocks, and
  // alpha's next run starts from nothing again.
  EXPECT_FALSE(isLive(reinterpret_cast<void*>(alphaData)));
  EXPECT_FALSE(isLive(alphaParameters));
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(player.received[4].data, 0);
  EXPECT_EQ(player.received[4].parameters, nullptr);
}

// Settings belong to the file, not to the way it is started. Another file run by path, through the
// loaded module or by menu id must arrive without the previous plug-in's blocks.
TEST_F(Tool, AParameterBlockNeverReachesAnotherPlugIn) {
  ScanThree();
  SettingsPlayer player;
  SetScript(std::ref(player));
  // Alpha twice: the second run of the same entry keeps alpha's settings.
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  // Shows that there are settings to withhold; without this the null checks below would also pass
  // for a tool that never keeps any.
  ASSERT_NE(player.received.back().parameters, nullptr);
  // By path: another file.
  ASSERT_EQ(ZUNOTOOL_NEWPLUGIN(tool, (folder.Path() + "/beta.eff").c_str()), ZUNOT_RUN_DONE);
  EXPECT_EQ(player.received.back().plugin, "beta.eff");
  EXPECT_EQ(player.received.back().parameters, nullptr);
  // Through the loaded module: another file.
  ASSERT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, (folder.Path() + "/gamma.eff").c_str()));
  ASSERT_EQ(ZUNOTOOL_DOPLUGIN(tool, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(player.received.back().plugin, "gamma.eff");
  EXPECT_EQ(player.received.back().parameters, nullptr);
  // By menu id: the same index, but the list now holds another file there.
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40003, FALSE), ZUNOT_RUN_DONE);
  ZUNOTOOL_NEWBROWSE(tool);
  TempFolder other;
  // The files sort as aaa, beta and zeta, so 40003 is zeta.eff. It is the alpha fixture under
  // another name, and the script is told the name built into the fixture, hence the alpha.eff
  // expected below.
  other.AddFixture("alpha.eff", "zeta.eff");
  other.AddFixture("beta.eff", "aaa.eff");
  other.AddFixture("gamma.eff", "beta.eff");
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, other.Path().c_str(), nullptr, nullptr));
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40003, FALSE), ZUNOT_RUN_DONE);  // zeta.eff, index 2 as gamma was
  EXPECT_EQ(player.received.back().plugin, "alpha.eff");
  EXPECT_EQ(player.received.back().parameters, nullptr);
  EXPECT_EQ(player.received.back().data, 0);
}

TEST_F(Tool, SettingsSurviveACancelledDialog) {
  ScanThree();
  SettingsPlayer player;
  player.cancelDialog = true;
  SetScript(std::ref(player));
  // The dialog's nonzero result ends the run before prepare, so this run adds one entry only.
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, TRUE), ZUNOT_RUN_FAILED);
  player.cancelDialog = false;
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, TRUE), ZUNOT_RUN_DONE);
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  // The handle the cancelled run made came back to the tool and went on to every later run.
  // Calls seen: the cancelled dialog; the dialog and prepare; prepare.
  ASSERT_EQ(player.received.size(), 4u);
  ASSERT_NE(player.received[1].parameters, nullptr);
  EXPECT_NE(player.received[1].data, 0);
  EXPECT_EQ(player.received[2].parameters, player.received[1].parameters);
  EXPECT_EQ(player.received[3].parameters, player.received[1].parameters);
  // The cancelled run never reached start, so only the second run has counted.
  EXPECT_EQ(player.received[3].runs, 1);
}

TEST_F(Tool, LoadingAndTheLoadedModule) {
  EXPECT_FALSE(ZUNOTOOL_LOADPLUGIN(tool, "/nowhere/x.eff"));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Cannot load Plug-in"}));
  boxes.Clear();
  // The run frees the module: a second run through the loaded module finds none.
  folder.AddFixture("alpha.eff");
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(tool, folder.Path().c_str(), nullptr, nullptr));
  ASSERT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, (folder.Path() + "/alpha.eff").c_str()));
  // The load alone brings the module into the process and the run takes it out again, so each
  // DOPLUGIN needs a load of its own.
  EXPECT_NE(GetModuleHandle("alpha.eff"), nullptr);
  EXPECT_EQ(ZUNOTOOL_DOPLUGIN(tool, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(GetModuleHandle("alpha.eff"), nullptr);
  EXPECT_EQ(ZUNOTOOL_DOPLUGIN(tool, FALSE), ZUNOT_RUN_FAILED);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"No Plug-in loaded"}));
  ASSERT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, (folder.Path() + "/alpha.eff").c_str()));
  ZUNOTOOL_FREEPLUGIN(tool);
  EXPECT_EQ(GetModuleHandle("alpha.eff"), nullptr);
}

// The plug-in's abort call dispatches waiting messages, so a window can call into a tool while a
// plug-in is still on the stack. The handler makes five calls with an answer on the running tool
// and two on a second one. All seven must give 0, so a run holds off the other tool's runs as well
// as its own.
TEST_F(Tool, NothingElseRunsWhileARunDispatchesMessages) {
  ScanThree();
  LPMPITOOL second = ZUNOTOOL_NEW(window);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(ZUNOTOOL_SETIMAGE(second, image));
  ASSERT_TRUE(ZUNOTOOL_SCANPLUGIN(second, folder.Path().c_str(), nullptr, nullptr));
  std::vector<int> answers;
  kv::test::SetRecorderHandler(window, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER + 20) return std::nullopt;
    const std::string beta = folder.Path() + "/beta.eff";
    answers.push_back(ZUNOTOOL_ONPLUGIN(tool, 40002, FALSE));
    answers.push_back(ZUNOTOOL_NEWPLUGIN(tool, beta.c_str()));
    answers.push_back(ZUNOTOOL_DOPLUGIN(tool, FALSE));
    answers.push_back(ZUNOTOOL_DOPLUGINABOUT(tool, beta.c_str()));
    answers.push_back(ZUNOTOOL_LOADPLUGIN(tool, beta.c_str()));
    // Gives no answer to collect; stillLoaded shows that it left alpha's module in place.
    ZUNOTOOL_FREEPLUGIN(tool);
    answers.push_back(ZUNOTOOL_ONPLUGIN(second, 40002, FALSE));
    answers.push_back(ZUNOTOOL_NEWPLUGIN(second, beta.c_str()));
    return 0;
  });
  bool stillLoaded = false;
  SetScript([&](const std::string& plugin, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorStart) r->inRect = r->outRect = Rect{0, 0, 1, 3};
    if (selector == filterSelectorContinue) {
      // Posted, not sent: the message waits in the queue until abortProc dispatches it, which puts
      // the handler inside the run.
      PostMessage(window, WM_USER + 20, 0, 0);
      EXPECT_EQ(r->abortProc(), 0);
      stillLoaded = GetModuleHandle("alpha.eff") != nullptr;
      // Emptied to end the run, since a rectangle with pixels in it would bring another continue
      // call.
      r->inRect = r->outRect = Rect{0, 0, 0, 0};
    }
    return 0;
  });
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);
  EXPECT_EQ(answers, (std::vector<int>(7, 0)));
  EXPECT_TRUE(stillLoaded);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"alpha.eff 2", "alpha.eff 3", "alpha.eff 4", "alpha.eff 5"}));
  EXPECT_TRUE(boxes.Boxes().empty());
  // Once the run is over, the others run again.
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(second, 40002, FALSE), ZUNOT_RUN_DONE);
  ZUNOTOOL_DELETE(second);
}

// A delete from inside a run cannot take effect at once, because the run still uses the tool. It
// makes abortProc answer nonzero, the plug-in gives up, and the tool goes with its settings by the
// time the run has returned. The first run is there to leave settings whose release can be
// checked.
TEST_F(Tool, DeletingTheToolDuringItsRunAbortsItAndWaits) {
  ScanThree();
  SettingsPlayer settings;
  SetScript(std::ref(settings));
  ASSERT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_DONE);

  kv::test::SetRecorderHandler(window, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 21) ZUNOTOOL_DELETE(tool);
    return std::nullopt;
  });
  std::vector<int> abortAnswers;
  intptr_t savedData = 0;
  SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t* d, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorPrepare) {
      savedData = *d;  // what the first run left
      EXPECT_TRUE(isLive(reinterpret_cast<void*>(savedData)));
    }
    if (selector == filterSelectorStart) r->inRect = r->outRect = Rect{0, 0, 1, 3};
    if (selector == filterSelectorContinue) {
      PostMessage(window, WM_USER + 21, 0, 0);
      abortAnswers.push_back(r->abortProc());
      // The tool is still whole while its run is on the stack.
      std::vector<char> path(_MAX_PATH);
      EXPECT_TRUE(ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool, 40001, path.data()));
      *result = abortAnswers.back() ? 1 : 0;
    }
    return *result;
  });
  EXPECT_EQ(ZUNOTOOL_ONPLUGIN(tool, 40001, FALSE), ZUNOT_RUN_ABORTED);
  // Without this, TearDown would delete the tool a second time.
  tool = nullptr;  // deleted once the run returned
  EXPECT_EQ(abortAnswers, (std::vector<int>{1}));
  // The plug-in still gets its finish call, 5, after a continue that gave up.
  EXPECT_EQ(Calls().back(), "alpha.eff 5");
  EXPECT_NE(savedData, 0);
  EXPECT_FALSE(isLive(reinterpret_cast<void*>(savedData)));
}

// The second tool is made after the fixture's and deleted before the run, so progress reported by
// the fixture's tool must not go to the second one's window.
TEST_F(Tool, ADeletedToolsWindowGetsNoMoreProgress) {
  kv::test::MessageLog otherLog;
  HWND other = kv::test::CreateRecorder(&otherLog, "other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
  LPMPITOOL later = ZUNOTOOL_NEW(other);
  ASSERT_NE(later, nullptr);
  ZUNOTOOL_DELETE(later);
  // Drops the messages from the window's creation and the tool's life, so an entry found later
  // comes from the run.
  otherLog.Clear();
  SetScript([](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorStart) {
      r->progressProc(1, 2);
      r->inRect = r->outRect = Rect{0, 0, 0, 0};
    }
    return 0;
  });
  EXPECT_EQ(ZUNOTOOL_NEWPLUGIN(tool, (FixtureFolder() + "/alpha.eff").c_str()), ZUNOT_RUN_DONE);
  EXPECT_EQ(otherLog.Compare({}), "");
  // Destroyed after the comparison, so that its own messages do not count, and before otherLog
  // goes out of scope, since the window records into it and the fixture's window manager lives
  // longer.
  DestroyWindow(other);
}

}  // namespace
