// The engine's start and end: what Init makes for the main window (everything undone when a step
// fails), the palette only on a palette screen, and what Exit clears and removes.
#include "engine/CMEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cliperr.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/tempfile.h"
#include "platform/testsupport/peer_support.h"
#include "platform/testsupport/screen_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/user.h"

namespace {

namespace fs = std::filesystem;

// The tests share the global theEngine, so each one must leave it ended. TearDown does that even
// when an ASSERT stops a test halfway, and a test that has already called Exit loses nothing,
// because a further Exit only answers CLIPERR_OK.
class EngineServices : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindow("STATIC", "main", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    theEngine.Exit();
    DestroyWindow(window_);
  }
  // Reads the engine's members directly, so a step that Init or Exit left half done shows up by
  // name. It holds for a failed Init as well as for an Exit.
  static void ExpectAllUndone() {
    EXPECT_FALSE(theEngine.m_bAVIStarted);
    EXPECT_EQ(theEngine.m_pDrawBinder, nullptr);
    EXPECT_EQ(theEngine.m_pEffectHost, nullptr);
    EXPECT_EQ(theEngine.m_pFilterTool, nullptr);
    EXPECT_EQ(theEngine.GetPalette(), nullptr);
    EXPECT_EQ(theEngine.m_hwndMain, nullptr);
  }

  kv::test::ScopedWindowManager wm_;
  HWND window_ = nullptr;
};

TEST_F(EngineServices, InitMakesEveryServiceAndExitEndsThem) {
  ASSERT_EQ(theEngine.Init(nullptr, window_), CLIPERR_OK);
  EXPECT_TRUE(theEngine.m_bAVIStarted);
  EXPECT_NE(theEngine.GetDrawBinder(), nullptr);
  EXPECT_NE(theEngine.m_pEffectHost, nullptr);
  EXPECT_NE(theEngine.m_pFilterTool, nullptr);
  EXPECT_EQ(theEngine.m_hwndMain, window_);
  EXPECT_EQ(theEngine.GetPalette(), nullptr);  // a true-colour screen needs none
  EXPECT_EQ(theEngine.Exit(), CLIPERR_OK);
  ExpectAllUndone();
  EXPECT_EQ(theEngine.Exit(), CLIPERR_OK);  // a second end does nothing
}

TEST_F(EngineServices, AMainWindowThatIsNoWindowFailsWithNothingLeft) {
  // The handle keeps its value but no longer names a window. TearDown destroys it a second time
  // and ignores the result.
  DestroyWindow(window_);
  EXPECT_EQ(theEngine.Init(nullptr, window_), CLIPERR_NOMEMORY);
  ExpectAllUndone();
}

TEST_F(EngineServices, APaletteScreenGetsTheColourCube) {
  // The 8-bit screen has to be in place before Init, which decides there whether to make a
  // palette. Exit is called by hand below so that the palette goes while this screen still stands;
  // TearDown runs after it has gone.
  kv::test::ScopedScreen screen(8);
  ASSERT_TRUE(screen.ok());
  ASSERT_EQ(theEngine.Init(nullptr, window_), CLIPERR_OK);
  ASSERT_NE(theEngine.GetPalette(), nullptr);
  PALETTEENTRY entries[256];
  EXPECT_EQ(theEngine.GetPalette()->GetPaletteEntries(0, 256, entries), 256u);
  theEngine.Exit();
  EXPECT_EQ(theEngine.GetPalette(), nullptr);
}

TEST_F(EngineServices, ExitClearsTheClipboardAndRemovesOnlyThisProcesssTemporaryStreams) {
  ASSERT_EQ(theEngine.Init(nullptr, window_), CLIPERR_OK);
  // A one-stream file on the AVI clipboard.
  PAVISTREAM stream = nullptr;
  ASSERT_EQ(CreateEditableStream(&stream, nullptr), AVIERR_OK);
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIMakeFileFromStreams(&file, 1, &stream), AVIERR_OK);
  ASSERT_EQ(AVIPutFileOnClipboard(file), AVIERR_OK);
  // The test gives up its own references here, so what stays on the clipboard is left for Exit to
  // clear.
  AVIFileRelease(file);
  AVIStreamRelease(stream);

  CString frames;
  ASSERT_TRUE(theEngine.GetDrawBinder()->MakeTempStreamName(frames));
  const std::string effect = kv::CreateTempFile("afx", ".wav");
  ASSERT_FALSE(effect.empty());
  kv::peer::TempDir elsewhere;
  // This file lies in a directory of its own and was not made through the engine or
  // kv::CreateTempFile, so Exit has to leave it alone.
  const std::string foreign = elsewhere / "~str0001.avi";
  std::ofstream(foreign) << "another program's";

  theEngine.Exit();
  EXPECT_FALSE(fs::exists(std::string(frames)));
  EXPECT_FALSE(fs::exists(effect));
  EXPECT_TRUE(fs::exists(foreign));
  // Exit has closed the AVI library, so it is opened again just to query the clipboard and closed
  // by the matching AVIFileExit.
  AVIFileInit();
  PAVIFILE left = nullptr;
  EXPECT_EQ(AVIGetFromClipboard(&left), AVIERR_NODATA);
  EXPECT_EQ(left, nullptr);
  AVIFileExit();
}

TEST_F(EngineServices, ASecondInitEndsTheFirst) {
  ASSERT_EQ(theEngine.Init(nullptr, window_), CLIPERR_OK);
  CString frames;
  ASSERT_TRUE(theEngine.GetDrawBinder()->MakeTempStreamName(frames));
  // There is no Exit in between. The vanished file proves that the first binder was destroyed;
  // comparing pointers would not, since the new binder may get the old address.
  ASSERT_EQ(theEngine.Init(nullptr, window_), CLIPERR_OK);
  EXPECT_FALSE(fs::exists(std::string(frames)));  // the first binder is gone with its files
  EXPECT_NE(theEngine.GetDrawBinder(), nullptr);
  EXPECT_NE(theEngine.m_pFilterTool, nullptr);
}

}  // namespace
