// Video filter plug-ins over a range of a video stream: the real negative filter against FFmpeg's
// negate, progress reports, cancelling, undo, and the plug-in menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "engine/CMVideoStream.h"
#include "filterhost/zunot.h"
#include "platform/kernel/module.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
#include "tests/engine/support/engine_test_support.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using kv::audiotest::ProgressRecorder;
using kv::audiotest::TempDir;
using kv::enginetest::Bytes;
using kv::enginetest::FfmpegFrames;
using kv::enginetest::PlugInMenuId;
using kv::enginetest::PlugInMenuItems;
using kv::enginetest::StreamFrames;

// Runs filter plug-ins over frame ranges of small generated clips and compares the resulting
// frames with FFmpeg's output or with bytes worked out in the test. The fixture fills the engine's
// globals with a drawing binder, a main window and a filter tool, scans two folders and looks up
// the menu ids that the runs are started with. A test steers the scripted plug-in through gScript,
// which the exported function below calls for each selector the plug-in receives. The globals are
// shared by the whole program, so each test has to leave the filter tool null for the tests
// outside the fixture.
constexpr int kFps = 15;
constexpr int kWidth = 64, kHeight = 48, kFrames = 12;
// 64 x 3 x 48 = 9216 bytes. Tests find a frame at a multiple of this and a pixel at a multiple of
// three, which holds only while a row's size is a multiple of four.
constexpr size_t kFrameBytes = kWidth * 3 * kHeight;  // rows of 192 bytes need no padding
// Travels in one word of the notify value, so it must fit in 16 bits.
constexpr WPARAM kProgressWParam = 0x1234;

// The test plug-in's script: every ENTRYPOINT1 call of script.eff, when set.
std::function<int16_t(int16_t, FilterRecord*, intptr_t*, int16_t*)> gScript;

}  // namespace

// Has external linkage and default visibility, outside the unnamed namespace, so that the
// plug-in's weak reference to this name can bind to it when the module is loaded.
extern "C" __attribute__((visibility("default"))) int16_t KvEngineFilterScript(int16_t selector, FilterRecord* record,
                                                                               intptr_t* data, int16_t* result) {
  // The same answer the plug-in gives by itself: a nonzero result at the first call, which ends
  // the run as cancelled.
  if (!gScript) {
    *result = 1;
    return 1;
  }
  return gScript(selector, record, data, result);
}

namespace {

// The pixel format is part of the file name, so clips of different formats can share one
// directory.
std::string MakeClip(const TempDir& dir, const std::string& pixfmt = "bgr24") {
  return kv::enginetest::MakeClip(dir, "clip-" + pixfmt + ".avi", kWidth, kHeight, kFps, kFrames, pixfmt);
}

// The stream object's samples as stored, rows bottom-up, and the depth every frame is stored in
// (0 when they differ).
Bytes StoredFrames(CMStream& stream, int* depth) {
  PAVISTREAM p = nullptr;
  CString name;
  *depth = 0;
  // A stream that can't be had gives no bytes and depth 0, which the callers' checks of depth and
  // size catch.
  if (stream.GetAVIStream(&p, name) != CLIPERR_OK) return {};
  Bytes out;
  // The format is read for each frame because the depths are compared. Once a mismatch has set the
  // depth to 0 it stays 0: depths 16, 24, 16 give 16, 0, 0.
  for (LONG i = 0; i < AVIStreamLength(p); ++i) {
    BITMAPINFOHEADER format{};
    LONG cb = sizeof(format), bytes = 0;
    if (AVIStreamReadFormat(p, i, &format, &cb) != AVIERR_OK) break;
    *depth = i == 0 || *depth == format.biBitCount ? format.biBitCount : 0;
    // Without a buffer the call only tells the sample's size; the second call fetches the data.
    if (AVIStreamRead(p, i, 1, nullptr, 0, &bytes, nullptr) != AVIERR_OK || bytes <= 0) break;
    Bytes frame(static_cast<size_t>(bytes));
    if (AVIStreamRead(p, i, 1, frame.data(), bytes, nullptr, nullptr) != AVIERR_OK) break;
    // The stride comes from the sample's real size, so padding is included: a 16-bit frame of 6144
    // bytes in 48 rows gives 128.
    const size_t rows = static_cast<size_t>(std::abs(format.biHeight)), stride = frame.size() / rows;
    for (size_t y = 0; y < rows; ++y) {
      // A negative height marks a top-down image, whose rows are taken last to first: of 48 rows,
      // output row 0 is stored row 47.
      const size_t from = (format.biHeight < 0 ? rows - 1 - y : y) * stride;
      out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(from),
                 frame.begin() + static_cast<std::ptrdiff_t>(from + stride));
    }
  }
  // Breaks in the loop also arrive here, so the reference is given back after a failed read too.
  p->Release();
  return out;
}

// The engine as a run needs it: the program directory's drawing binder, the progress recorder as
// the main window, and a filter host tool for it that lists the real plug-ins and the test one.
class PlugInRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kv::AllowModuleFolder(KV_ENGINE_EFF));
    theEngine.m_pDrawBinder = new CMDrawBinder();
    // The recorder is a member, so its window exists before SetUp and outlives the tool that
    // TearDown deletes.
    theEngine.m_hwndMain = recorder.Window();
    theEngine.m_pFilterTool = ZUNOTOOL_NEW(recorder.Window());
    ASSERT_NE(theEngine.m_pFilterTool, nullptr);
    ASSERT_TRUE(CMVideoStream::ScanPlugIns(kv::ProgramDirectory().c_str()));
    ASSERT_TRUE(CMVideoStream::ScanPlugIns(KV_ENGINE_EFF));
    // Looked up only after both scans, since an id depends on what is listed. An id of 0 means the
    // name was not found.
    negative = PlugInMenuId("Negative");
    script = PlugInMenuId("Engine Script");
    ASSERT_NE(negative, 0u);
    ASSERT_NE(script, 0u);
    gScript = nullptr;
  }
  void TearDown() override {
    // Scripts capture locals of the test body by reference, and those are gone by now, so the
    // script is dropped before the tool is deleted.
    gScript = nullptr;
    ZUNOTOOL_DELETE(theEngine.m_pFilterTool);
    theEngine.m_pFilterTool = nullptr;
    theEngine.m_hwndMain = nullptr;
    delete theEngine.m_pDrawBinder;
    theEngine.m_pDrawBinder = nullptr;
  }
  // The value for wParam is in the low word and the message in the high word. No window is named
  // here; the fixture makes the recorder's window the engine's main window.
  DWORD Notify() const { return static_cast<DWORD>(MAKELONG(kProgressWParam, kv::audiotest::kProgressMessage)); }

  TempDir dir;
  ProgressRecorder recorder;
  UINT negative = 0;
  UINT script = 0;
};

TEST_F(PlugInRun, NegativeOverARangeMatchesFfmpegNegateAndUndoes) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  const Bytes before = StreamFrames(clip);
  ASSERT_EQ(before.size(), kFrames * kFrameBytes);
  // Both decoders must agree on the untouched clip first, so that a later difference can only come
  // from the filter run.
  ASSERT_EQ(before, FfmpegFrames(dir, path, ""));

  const CMTimeValue start(3, kFps), length(6, kFps);
  // The share left is rounded down, so the percent is rounded up: with 5 of 6 frames left, 500 / 6
  // is 83 and the report says 17.
  ASSERT_EQ(clip.ApplyPlugIn(negative, Notify(), &start, &length), CLIPERR_OK);
  // FFmpeg's between includes both ends, so 3 to 8 are the six frames from frame 3 on.
  EXPECT_EQ(StreamFrames(clip), FfmpegFrames(dir, path, "negate=enable='between(n,3,8)'"));
  AVISTREAMINFO info{};
  ASSERT_EQ(clip.GetStreamInfo(&info), CLIPERR_OK);
  EXPECT_EQ(info.dwLength, static_cast<DWORD>(kFrames));

  // Percent 0 first, then 100 - (frames left x 100 / 6) after each frame, and 100 once more.
  EXPECT_EQ(recorder.Percents(), (std::vector<int>{0, 17, 34, 50, 67, 84, 100, 100}));
  for (const auto& r : recorder.reports) {
    EXPECT_EQ(r.text, "Applying effect..");
    EXPECT_EQ(r.wParam, kProgressWParam);
  }

  EXPECT_TRUE(clip.IsUndoAvailable());
  ASSERT_EQ(clip.Undo(), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(clip), before);
}

TEST_F(PlugInRun, TheWholeStreamByDefaultAndNoProgressWithoutAMessage) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  // A notify value of 0 carries no message, so the recorder must stay empty although its window is
  // the main window.
  ASSERT_EQ(clip.ApplyPlugIn(negative, 0), CLIPERR_OK);
  EXPECT_EQ(StreamFrames(clip), FfmpegFrames(dir, path, "negate"));
  EXPECT_TRUE(recorder.reports.empty());
}

// A 16-bit clip passes through a 24-bit image for the plug-in and is written back in its own
// depth: the negative of a 5-bit channel is its complement, so every pixel's 15 bits flip.
TEST_F(PlugInRun, AClipOfAnotherDepthIsFilteredInItsOwnDepth) {
  const std::string path = MakeClip(dir, "rgb555le");
  CMVideoStream clip(path.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  int depth = 0;
  const Bytes before = StoredFrames(clip, &depth);
  ASSERT_EQ(depth, 16);
  ASSERT_EQ(before.size(), static_cast<size_t>(kWidth * 2 * kHeight * kFrames));
  const CMTimeValue start(1, kFps), length(2, kFps);
  ASSERT_EQ(clip.ApplyPlugIn(negative, 0, &start, &length), CLIPERR_OK);
  const Bytes after = StoredFrames(clip, &depth);
  EXPECT_EQ(depth, 16);
  ASSERT_EQ(after.size(), before.size());
  // 64 x 2 x 48 = 6144 bytes; rows of 128 bytes need no padding either.
  const size_t frame = kWidth * 2 * kHeight;
  size_t wrong = 0;
  for (size_t i = 0; i < after.size(); i += 2) {
    const int was = before[i] | before[i + 1] << 8, now = after[i] | after[i + 1] << 8;
    // Frames 1 and 2, which are bytes 6144 to 18431.
    const bool inRange = i >= frame && i < 3 * frame;
    // The top bit of a 5-5-5 pixel holds no colour, so it is masked out on both sides. In the
    // range 0x1234 must become 0x6DCB.
    if ((now & 0x7FFF) != (inRange ? (~was & 0x7FFF) : (was & 0x7FFF))) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
}

// A filter that sets the first byte of every pixel to 255 turns red full on: the host works in
// red-green-blue order, and the frames come back in their own.
TEST_F(PlugInRun, TheFilterSeesRedGreenBlue) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  const Bytes before = StreamFrames(clip);
  int row = 0;
  // Asks for the image one row at a time: Start requests row 0, and each Continue fills the row it
  // was given and requests the next.
  gScript = [&](int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    const int16_t width = r->filterRect.right - r->filterRect.left, height = r->filterRect.bottom - r->filterRect.top;
    if (selector == filterSelectorContinue) {
      auto* out = static_cast<uint8_t*>(r->outData);
      for (int x = 0; x < width; ++x) out[x * 3] = 255;
      ++row;
    }
    // Start comes once per frame, so the row count begins again for the second frame of the range.
    if (selector == filterSelectorStart) row = 0;
    if (selector == filterSelectorStart || selector == filterSelectorContinue) {
      const auto top = static_cast<int16_t>(row), bottom = static_cast<int16_t>(row < height ? row + 1 : row);
      // After row 47 the count equals the height of 48, and the empty rectangles tell the host
      // that no more rows are wanted.
      r->inRect = r->outRect = row < height ? Rect{top, 0, bottom, width} : Rect{0, 0, 0, 0};
    }
    return 0;
  };
  const CMTimeValue start(5, kFps), length(2, kFps);
  ASSERT_EQ(clip.ApplyPlugIn(script, 0, &start, &length), CLIPERR_OK);
  Bytes expected = before;
  // The clip's own order is blue, green, red, so the filter's first byte shows up at offset 2 of
  // each pixel, in frames 5 and 6 only.
  for (size_t at = 5 * kFrameBytes; at < 7 * kFrameBytes; at += 3) expected[at + 2] = 255;  // B, G, R
  EXPECT_EQ(StreamFrames(clip), expected);
}

TEST_F(PlugInRun, TheParametersAreAskedAtTheFirstFrameOnly) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  std::vector<int16_t> selectors;
  gScript = [&](int16_t selector, FilterRecord* record, intptr_t*, int16_t* result) -> int16_t {
    selectors.push_back(selector);
    *result = 0;
    // Empty rectangles at Start mean there is nothing to process, so no Continue call appears in
    // the list.
    if (selector == filterSelectorStart) record->inRect = record->outRect = Rect{0, 0, 0, 0};
    return 0;
  };
  const CMTimeValue start(2, kFps), length(3, kFps);
  ASSERT_EQ(clip.ApplyPlugIn(script, 0, &start, &length), CLIPERR_OK);
  const std::vector<int16_t> once = {filterSelectorParameters, filterSelectorPrepare, filterSelectorStart,
                                     filterSelectorFinish};
  const std::vector<int16_t> again = {filterSelectorPrepare, filterSelectorStart, filterSelectorFinish};
  // Three frames make 4 + 3 + 3 = 10 calls, with the parameters selector only in the first group.
  std::vector<int16_t> expected = once;
  expected.insert(expected.end(), again.begin(), again.end());
  expected.insert(expected.end(), again.begin(), again.end());
  EXPECT_EQ(selectors, expected);
  EXPECT_EQ(GetModuleHandle("script.eff"), nullptr);  // freed after the run
}

// Every way a run stops early answers 5 and leaves the stream as it was, without undo or redo.
TEST_F(PlugInRun, ACancelledOrFailedRunLeavesTheStreamAsItWas) {
  struct Case {
    const char* name;
    int cancelAt;  // the progress report whose receiver sets the cancel flag (-1: none)
    std::function<int16_t(int16_t, FilterRecord*, intptr_t*, int16_t*)> script;
    // The range has four frames, so each finished one adds 25; the closing 100 comes after an
    // early stop as well.
    std::vector<int> percents;
  };
  int frame = 0;
  auto passThrough = [&](int16_t selector, FilterRecord* record, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorStart) {
      record->inRect = record->outRect = Rect{0, 0, 0, 0};
      // Counts the frames started, so during a Start call, before this line, it is the index of
      // the frame within the range.
      ++frame;
    }
    return 0;
  };
  const std::vector<Case> cases = {
      // No script: the plug-in cancels at its first call, its dialog.
      {"cancel in the first dialog", -1, nullptr, {0, 100}},
      {"cancel from the progress receiver", 1, passThrough, {0, 25, 100}},
      {"aborted at the third frame",
       -1,
       [&](int16_t selector, FilterRecord* record, intptr_t*, int16_t* result) -> int16_t {
         // The script still answers 0 here, so it is the tool's abort flag and not an error that
         // stops the run. The third frame gets no report, which leaves 50 as the last one before
         // the closing 100.
         if (selector == filterSelectorStart && frame == 2) ZUNOTOOL_ABORT(theEngine.m_pFilterTool);
         return passThrough(selector, record, nullptr, result);
       },
       {0, 25, 50, 100}},
      {"failing at the second frame",
       -1,
       [&](int16_t selector, FilterRecord* record, intptr_t*, int16_t* result) -> int16_t {
         // Frame 0 has passed and been reported as 25; the error comes before the second frame is
         // counted or reported.
         if (selector == filterSelectorStart && frame == 1) {
           *result = 8;
           return 8;
         }
         return passThrough(selector, record, nullptr, result);
       },
       {0, 25, 100}},
  };
  const std::string path = MakeClip(dir);
  for (const Case& c : cases) {
    // A new stream object for each case, so that undo or redo left by one case can't show up in
    // the next.
    CMVideoStream clip(path.c_str(), 0);
    ASSERT_TRUE(clip.IsOpen());
    const Bytes before = StreamFrames(clip);
    frame = 0;
    recorder.reports.clear();
    recorder.cancelAt = c.cancelAt;
    gScript = c.script;
    const CMTimeValue start(4, kFps), length(4, kFps);
    EXPECT_EQ(clip.ApplyPlugIn(script, Notify(), &start, &length), CLIPERR_CANCELLED) << c.name;
    EXPECT_EQ(StreamFrames(clip), before) << c.name;
    EXPECT_FALSE(clip.IsUndoAvailable()) << c.name;
    EXPECT_FALSE(clip.IsRedoAvailable()) << c.name;
    EXPECT_EQ(recorder.Percents(), c.percents) << c.name;
  }
  recorder.cancelAt = -1;
}

TEST_F(PlugInRun, RangesAndStreamsItRefuses) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  const CMTimeValue start(10, kFps), tooLong(3, kFps);
  // 10 + 3 = 13 runs past the clip's 12 frames; the run is refused, not shortened.
  EXPECT_EQ(clip.ApplyPlugIn(negative, Notify(), &start, &tooLong), CLIPERR_NOSTREAM);
  const CMTimeValue end(kFrames, kFps);
  EXPECT_EQ(clip.ApplyPlugIn(negative, Notify(), &end), CLIPERR_NOSTREAM);  // nothing left to filter
  EXPECT_FALSE(clip.IsUndoAvailable());
  CMVideoStream closed(nullptr);
  EXPECT_EQ(closed.ApplyPlugIn(negative, Notify()), CLIPERR_NOSTREAM);
  // A command that names no plug-in fails at its first frame like a cancelled dialog.
  EXPECT_EQ(clip.ApplyPlugIn(ID_PLUGIN_FIRST + 98, Notify()), CLIPERR_CANCELLED);
  EXPECT_FALSE(clip.IsUndoAvailable());
  // These two reports belong to the unknown command alone: the refused ranges and the closed
  // stream sent none.
  EXPECT_EQ(recorder.Percents(), (std::vector<int>{0, 100}));
}

TEST_F(PlugInRun, NoRunWithoutAToolOrAMainWindow) {
  const std::string path = MakeClip(dir);
  CMVideoStream clip(path.c_str(), 0);
  const Bytes before = StreamFrames(clip);
  HWND hwnd = theEngine.m_hwndMain;
  theEngine.m_hwndMain = nullptr;
  EXPECT_EQ(clip.ApplyPlugIn(negative, Notify()), CLIPERR_CANCELLED);
  // Put back before the tool is taken away, so that each refusal has a single cause.
  theEngine.m_hwndMain = hwnd;
  LPMPITOOL tool = theEngine.m_pFilterTool;
  theEngine.m_pFilterTool = nullptr;
  EXPECT_EQ(clip.ApplyPlugIn(negative, Notify()), CLIPERR_CANCELLED);
  // TearDown deletes the tool through this global, so it has to be restored.
  theEngine.m_pFilterTool = tool;
  EXPECT_EQ(StreamFrames(clip), before);
  EXPECT_TRUE(recorder.reports.empty());
}

TEST(PlugInMenu, ListsWhatTheToolFoundAndNothingWithoutATool) {
  ProgressRecorder window;
  // Relies on earlier tests having cleared the global; the first checks need an engine without a
  // tool.
  ASSERT_EQ(theEngine.m_pFilterTool, nullptr);
  EXPECT_FALSE(CMVideoStream::ScanPlugIns(KV_ENGINE_EFF));
  HMENU menu = CreatePopupMenu();
  EXPECT_EQ(CMVideoStream::GetPlugInMenu(menu), CLIPERR_STREAMFAIL);

  theEngine.m_pFilterTool = ZUNOTOOL_NEW(window.Window());
  ASSERT_NE(theEngine.m_pFilterTool, nullptr);
  EXPECT_EQ(CMVideoStream::GetPlugInMenu(menu), CLIPERR_STREAMFAIL);  // nothing listed yet
  TempDir empty;
  EXPECT_FALSE(CMVideoStream::ScanPlugIns((empty / "").c_str()));
  ASSERT_TRUE(CMVideoStream::ScanPlugIns(KV_ENGINE_EFF));
  // Compared as a whole list while only the test folder is scanned, which also pins the first id.
  EXPECT_EQ(PlugInMenuItems(), (std::vector<std::pair<UINT, std::string>>{{ID_PLUGIN_FIRST, "Engine Script"}}));
  EXPECT_EQ(CMVideoStream::GetPlugInMenu(nullptr), CLIPERR_STREAMFAIL);
  // A further scan adds to the list: the scripted plug-in must still be there beside those of the
  // program directory.
  ASSERT_TRUE(CMVideoStream::ScanPlugIns(kv::ProgramDirectory().c_str()));
  std::vector<std::string> names;
  for (const auto& item : PlugInMenuItems()) names.push_back(item.second);
  for (const char* real : {"Negative", "Engine Script"})
    EXPECT_NE(std::find(names.begin(), names.end(), real), names.end()) << real;
  DestroyMenu(menu);
  ZUNOTOOL_DELETE(theEngine.m_pFilterTool);
  theEngine.m_pFilterTool = nullptr;
}

TEST(EngineTool, InitMakesTheFilterToolForTheMainWindowAndExitDeletesIt) {
  ProgressRecorder window;
  // Here the engine creates the tool itself, where the fixture sets the global by hand.
  ASSERT_EQ(theEngine.Init(nullptr, window.Window()), CLIPERR_OK);
  ASSERT_NE(theEngine.m_pFilterTool, nullptr);
  EXPECT_TRUE(CMVideoStream::ScanPlugIns(kv::ProgramDirectory().c_str()));
  EXPECT_NE(PlugInMenuId("Negative"), 0u);
  EXPECT_EQ(theEngine.Exit(), CLIPERR_OK);
  // Exit must clear the pointer as well as delete the tool, since the menu call below and later
  // tests look at it.
  EXPECT_EQ(theEngine.m_pFilterTool, nullptr);
  EXPECT_EQ(CMVideoStream::GetPlugInMenu(CreatePopupMenu()), CLIPERR_STREAMFAIL);
}

}  // namespace
