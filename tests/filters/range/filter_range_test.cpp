// Brightness and change colour over frames 2 to 6 of a clip FFmpeg writes, through the engine: the
// settings dialog opens once, at the first frame of the range, and every frame of the range is
// the filter's arithmetic applied to FFmpeg's decoding of it; the frames around stay as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CMDrawBinder.h"
#include "engine/CMEngine.h"
#include "engine/CMVideoStream.h"
#include "filterhost/zunot.h"
#include "filters/fxluma/Brighten.h"
#include "filters/fxtint/ChangeColor.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/user_seam.h"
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
using kv::enginetest::StreamFrames;

constexpr int kFps = 10;
constexpr int kWidth = 32, kHeight = 24, kFrames = 9;
constexpr size_t kFrameBytes = kWidth * 3 * kHeight;  // rows of 96 bytes need no padding
constexpr int kFirst = 2, kLast = 6;                  // the range

WPARAM CtlWord(HWND h) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(h)); }

void Command(HWND dlg, int id, int code = BN_CLICKED) {
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(CtlWord(GetDlgItem(dlg, id)), code));
}

bool HasCaption(HWND dlg, const char* caption) {
  char text[64] = {};
  GetWindowText(dlg, text, sizeof text);
  return std::string(text) == caption;
}

class FilterRange : public ::testing::Test {
 protected:
  void SetUp() override {
    theEngine.m_pDrawBinder = new CMDrawBinder();
    theEngine.m_hwndMain = recorder.Window();
    theEngine.m_pFilterTool = ZUNOTOOL_NEW(recorder.Window());
    ASSERT_NE(theEngine.m_pFilterTool, nullptr);
    ASSERT_TRUE(CMVideoStream::ScanPlugIns(kv::ProgramDirectory().c_str()));
    path = kv::enginetest::MakeClip(dir, "clip.avi", kWidth, kHeight, kFps, kFrames, "bgr24");
    decoded = FfmpegFrames(dir, path);
    ASSERT_EQ(decoded.size(), kFrames * kFrameBytes);
  }
  void TearDown() override {
    ZUNOTOOL_DELETE(theEngine.m_pFilterTool);
    theEngine.m_pFilterTool = nullptr;
    theEngine.m_hwndMain = nullptr;
    delete theEngine.m_pDrawBinder;
    theEngine.m_pDrawBinder = nullptr;
  }

  // Runs the plug-in `menuName` over the range; `answer` handles its dialog each time it opens
  // (it ends the dialog). Returns how often the dialog opened.
  int ApplyOverRange(CMVideoStream& clip, const char* menuName, const char* caption,
                     const std::function<void(HWND)>& answer) {
    const UINT id = kv::enginetest::PlugInMenuId(menuName);
    EXPECT_NE(id, 0u) << menuName;
    int opened = 0;
    HWND last = nullptr;
    // The step never finishes, so that a second dialog would be seen too.
    kv::test::ModalScript script({[&](HWND dlg) {
      if (dlg == last || !HasCaption(dlg, caption)) return false;
      last = dlg;
      ++opened;
      answer(dlg);
      return false;
    }});
    const CMTimeValue start(kFirst, kFps), length(kLast - kFirst + 1, kFps);
    EXPECT_EQ(clip.ApplyPlugIn(id, 0, &start, &length), CLIPERR_OK) << menuName;
    return opened;
  }

  // Frames outside the range as FFmpeg decoded them; frames inside as `filter` makes each
  // blue-green-red pixel of FFmpeg's decoding.
  void ExpectFrames(const Bytes& got, const std::function<void(const uint8_t* in, uint8_t* out)>& filter) {
    ASSERT_EQ(got.size(), decoded.size());
    for (int f = 0; f < kFrames; ++f) {
      Bytes want(decoded.begin() + f * kFrameBytes, decoded.begin() + (f + 1) * kFrameBytes);
      if (f >= kFirst && f <= kLast)
        for (size_t i = 0; i < kFrameBytes; i += 3) filter(&decoded[f * kFrameBytes + i], &want[i]);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + f * kFrameBytes)) << "frame " << f;
    }
  }

  kv::test::ScopedWindowManager wm;  // first: the windows go before it puts the manager back
  TempDir dir;
  ProgressRecorder recorder;
  std::string path;
  Bytes decoded;
};

TEST_F(FilterRange, BrightnessAskedOnceAndAppliedToEveryFrameOfTheRange) {
  CMVideoStream clip(path.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  ASSERT_EQ(StreamFrames(clip), decoded);
  const int amount = 60, channel = 1;  // red, which a red-blue mix-up would miss
  const int opened = ApplyOverRange(clip, "Brighten", "Effect Settings - Brighten", [&](HWND dlg) {
    HWND bar = GetDlgItem(dlg, 1003);
    SendMessage(dlg, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(static_cast<WORD>(amount), CtlWord(bar)));
    Command(dlg, 1007 + channel);
    Command(dlg, IDOK);
  });
  EXPECT_EQ(opened, 1);
  const BrightenAdditions a = BrightenAdditionsFor(amount, channel);
  ExpectFrames(StreamFrames(clip), [&](const uint8_t* in, uint8_t* out) {
    out[0] = BrightenByte(in[0], a.blue);
    out[1] = BrightenByte(in[1], a.green);
    out[2] = BrightenByte(in[2], a.red);
  });
}

// The colour under the mouse in the first frame's image view turns white in every frame of the
// range.
TEST_F(FilterRange, ChangeColourPickedOnceAndAppliedToEveryFrameOfTheRange) {
  CMVideoStream clip(path.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  constexpr int kPickX = 2, kPickY = 3;
  const uint8_t* p = &decoded[kFirst * kFrameBytes + (kHeight - 1 - kPickY) * kWidth * 3 + kPickX * 3];
  const COLORREF picked = RGB(p[2], p[1], p[0]);
  const int opened = ApplyOverRange(clip, "Color...", "Effect Settings - Change Color", [&](HWND dlg) {
    Command(dlg, 1003);  // Pick Color
    kv::test::Click(kv::test::ScreenPoint(GetDlgItem(dlg, 1100), kPickX, kPickY));
    kv::test::PumpMessages();
    HWND list = GetDlgItem(dlg, 1007);
    SendMessage(list, CB_SETCURSEL, 1, 0);  // white
    SendMessage(dlg, WM_COMMAND, 1007, MAKELONG(CtlWord(list), CBN_SELCHANGE));
    Command(dlg, IDOK);
  });
  EXPECT_EQ(opened, 1);
  ColorPairs pairs = {{picked, 0x00FF00, 0xFF0000}, {RGB(255, 255, 255), 0x00FF00, 0xFF0000}};
  int changed = 0;
  ExpectFrames(StreamFrames(clip), [&](const uint8_t* in, uint8_t* out) {
    const COLORREF c = ChangeColorLookup(pairs, RGB(in[2], in[1], in[0]));
    changed += c != RGB(in[2], in[1], in[0]);
    out[0] = GetBValue(c);
    out[1] = GetGValue(c);
    out[2] = GetRValue(c);
  });
  EXPECT_GT(changed, kLast - kFirst);  // the colour is there in the frames, not only where it was picked
}

}  // namespace
