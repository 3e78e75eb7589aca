// Every effect module of the program directory applied to a range of a clip's audio through
// CMAudioStream::ApplyEffect, its dialog answered headless: the clip afterwards equals what the
// module alone makes of the same audio, what lies outside the range is kept, the progress reports
// reach the window and message of the notify value with the caller's wParam, a cancel in the
// dialog or during the run leaves the clip as it was, and Undo brings the samples back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/CMAudioStream.h"
#include "engine/CMEngine.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "tests/effects/effect_loader.h"
#include "tests/engine/support/engine_audio_support.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/dialog_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using namespace kv::audiotest;
using kv::enginetest::ScopedEffectHost;
using kv::enginetest::StreamData;
using kv::test::ModalScript;

constexpr int kRate = 11025;
constexpr double kSeconds = 4.0;
constexpr LONG kFrames = 44100;  // of the clip
constexpr LONG kStart = 2000;    // the range
constexpr LONG kLength = 36000;
constexpr LONG kBoardFrames = 10000;  // the clipboard's audio
constexpr WPARAM kWParam = 0xBEEF;
constexpr int kCancelled = CLIPERR_EFFECTBASE + EFFERR_CANCELLED;

using Answer = std::function<void(HWND)>;

void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }
void Ok(HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }

Answer Typed(int id, const char* text) {
  return [id, text](HWND dlg) {
    Type(dlg, id, text);
    Ok(dlg);
  };
}
Answer Channel(int id) {
  return [id](HWND dlg) {
    CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, id);
    Ok(dlg);
  };
}
Answer LevelAndChannel(const char* level, int channel) {
  return [level, channel](HWND dlg) {
    Type(dlg, IDC_LEVEL, level);
    CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, channel);
    Ok(dlg);
  };
}
Answer Fade(const char* gain, int type, int channel) {
  return [gain, type, channel](HWND dlg) {
    Type(dlg, IDC_LEVEL, gain);
    CheckRadioButton(dlg, IDC_LINEAR, IDC_CONVEX, type);
    CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, channel);
    Ok(dlg);
  };
}

struct ApplyCase {
  const char* name;
  const char* file;
  int channels, bits;
  LONG length;          // of the range from kStart (0: none, a position as at the edit view's cursor)
  Answer answer;        // the dialog's (null: none shows)
  LONG keptFrom;        // the clip's frames from here on end the result unchanged
  LONG newLength;       // of the clip afterwards
  const char* caption;  // of the last reports
};

const ApplyCase kCases[] = {
    {"FadeOut", "dimtail.afx", 2, 16, kLength, Fade("0.25", IDC_CONVEX, IDC_LEFT), kStart + kLength, kFrames,
     "Fading out..."},
    {"FadeIn", "dawnrise.afx", 1, 8, kLength, Fade("0.1", IDC_LINEAR, IDC_BOTH), kStart + kLength, kFrames,
     "Fading in..."},
    // From the range on, the clipboard's audio replaces the clip's to its end.
    {"Crossfade", "crossfade.afx", 2, 16, kLength,
     [](HWND dlg) {
       CheckRadioButton(dlg, IDC_LINEAR, IDC_CONVEX, IDC_CONVEX);
       Ok(dlg);
     },
     kFrames, kStart + kBoardFrames, "Applying crossfade..."},
    // Large Room: the longest tap 0.2 s, a ring of 2206 frames, which rings on past the range.
    {"Reverb", "reverb.afx", 2, 16, kLength,
     [](HWND dlg) {
       CheckRadioButton(dlg, IDC_CANYON, IDC_CUSTOM, IDC_LARGEROOM);
       CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, IDC_RIGHT);
       Ok(dlg);
     },
     kStart + kLength + 2206, kFrames, "Adding reverb..."},
    // 0.1 s: a ring of 1102 frames.
    {"Delay", "delay.afx", 1, 16, kLength,
     [](HWND dlg) {
       Type(dlg, IDC_DELAYEDIT, "0.1");
       Type(dlg, IDC_MIXEDIT, "0.3");
       Ok(dlg);
     },
     kStart + kLength + 1102, kFrames, "Adding digital delay..."},
    {"Normalize", "normal.afx", 2, 8, kLength, Channel(IDC_LEFT), kStart + kLength, kFrames, "Normalizing..."},
    {"Gain", "gain.afx", 2, 16, kLength,
     [](HWND dlg) {
       CheckDlgButton(dlg, IDC_LOCK, 0);
       SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_SETLOCK, 0, 0);
       Type(dlg, IDC_LEVELLEFT, "0.5");
       Type(dlg, IDC_LEVELRIGHT, "2");
       Ok(dlg);
     },
     kStart + kLength, kFrames, "Applying gain..."},
    {"Invert", "invert.afx", 2, 8, kLength, Channel(IDC_RIGHT), kStart + kLength, kFrames, "Inverting..."},
    {"DcOffset", "biasfix.afx", 2, 16, kLength, LevelAndChannel("0.2", IDC_BOTH), kStart + kLength, kFrames,
     "Applying DC offset..."},
    {"NoiseGate", "husher.afx", 1, 16, kLength, Typed(IDC_LEVEL, "0.3"), kStart + kLength, kFrames,
     "Applying noise gate..."},
    {"Clear", "clear.afx", 2, 16, kLength, Channel(IDC_LEFT), kStart + kLength, kFrames, "Clearing..."},
    {"Swap", "swap.afx", 2, 8, kLength, nullptr, kStart + kLength, kFrames, "Swapping channels..."},
    {"MixLoop", "reprise.afx", 1, 16, kLength, Typed(IDC_LEVEL, "0.7"), kStart + kLength, kFrames,
     "Mixing while looping..."},
    // The clipboard's audio is shorter than the range: only its frames are mixed.
    {"PasteMix", "overdub.afx", 2, 16, kLength, nullptr, kStart + kBoardFrames, kFrames, "Mixing while pasting..."},
    {"Reverse", "reverse.afx", 1, 8, kLength, nullptr, kStart + kLength, kFrames, "Reversing..."},
    // 500 ms: 5512 frames inserted at the position.
    {"InsertSilence", "silence.afx", 2, 16, 0, Typed(IDC_DURATION, "500"), kStart, kFrames + 5512,
     "Inserting silence..."},
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

// The cases whose module asks for its parameters.
std::vector<ApplyCase> WithDialogs() {
  std::vector<ApplyCase> cases;
  for (const ApplyCase& c : kCases)
    if (c.answer) cases.push_back(c);
  return cases;
}

CMTimeValue Samples(LONG n) { return CMTimeValue(n, kRate); }

// While it lives, the modal hook answers the one dialog with `answer` (none when null) and counts
// the dialogs shown.
class Answering {
 public:
  explicit Answering(const Answer& answer)
      : script_({Act(nullptr, [this, answer](HWND dlg) {
          ++shown;
          if (answer) answer(dlg);
        })}) {}
  int shown = 0;

 private:
  ModalScript script_;
};

class Apply : public ::testing::TestWithParam<ApplyCase> {
 protected:
  void SetUp() override {
    const ApplyCase& c = GetParam();
    MakeWav(wav, kRate, c.channels, c.bits, kSeconds);
    // The clipboard: a tone in the clip's own format, so that no conversion reports.
    const std::string board = dir / "board.wav";
    Must("sox -D -n -r " + std::to_string(kRate) + " -c " + std::to_string(c.channels) + " -b " +
         std::to_string(c.bits) + " -e " + (c.bits == 8 ? "unsigned-integer " : "signed-integer ") + Quote(board) +
         " synth 1.5 square 440 vol 0.4");
    CMAudioStream boardClip(board.c_str(), 0);
    CMTimeValue from = Samples(700), length = Samples(kBoardFrames);
    ASSERT_EQ(boardClip.CopyToClipboard(&from, &length), CLIPERR_OK);
    for (int i = 0; i < CMAudioStream::GetEffectCount(); ++i) {
      EFFECTINFO info{};
      CMAudioStream::GetEffectInfo(i, &info);
      if (std::strcmp(info.szFile, c.file) == 0) index = i;
    }
    ASSERT_GE(index, 0) << c.file << " is not listed";
  }

  // START of the module alone, after its PREPARE from the same buffer the stream object offers,
  // on an editable stream of the same file.
  Bytes ModuleAlone() {
    const ApplyCase& c = GetParam();
    EffectLoader module(c.file);
    EXPECT_TRUE(module.prepare && module.start);
    if (!module.prepare || !module.start) return {};
    Ref<IAVIStream> stream(OpenEditable(wav));
    Answering answering(c.answer);
    // Without a length the stream object passes the rest of the stream.
    const LONG length = c.length ? c.length : kFrames - kStart;
    LONG cb = 262144;
    EXPECT_EQ(module.prepare(stream, kStart, length, &cb, nullptr), EFFERR_OK);
    Bytes buffer(static_cast<size_t>(cb));
    EXPECT_EQ(module.start(stream, kStart, length, buffer.data(), cb, 0, 0), EFFERR_OK);
    return ReadAll(stream);
  }

  int ApplyTo(CMAudioStream& clip, DWORD notify = 0, WPARAM wParam = 0) {
    CMTimeValue start = Samples(kStart), length = Samples(GetParam().length);
    return clip.ApplyEffect(index, notify, wParam, &start, GetParam().length ? &length : nullptr);
  }

  size_t FrameBytes() const { return static_cast<size_t>(GetParam().channels * GetParam().bits / 8); }

  // The clip as it was: its samples, and neither undo nor redo left by the effect.
  void ExpectUnchanged(CMAudioStream& clip, const Bytes& before) {
    EXPECT_TRUE(StreamData(clip) == before);
    EXPECT_FALSE(clip.IsUndoAvailable());
    EXPECT_FALSE(clip.IsRedoAvailable());
  }

  kv::test::ScopedWindowManager windows;
  ScopedEffectHost host;
  TempDir dir;
  std::string wav = dir / "clip.wav";
  int index = -1;
};

TEST_P(Apply, TheRangeBecomesWhatTheModuleMakesTheRestStaysAndUndoRestores) {
  const ApplyCase& c = GetParam();
  const Bytes expected = ModuleAlone();
  CMAudioStream clip(wav.c_str(), 0);
  ASSERT_TRUE(clip.IsOpen());
  const Bytes before = StreamData(clip);
  ASSERT_EQ(before.size(), kFrames * FrameBytes());
  {
    Answering answering(c.answer);
    ASSERT_EQ(ApplyTo(clip), CLIPERR_OK);
    EXPECT_EQ(answering.shown, c.answer ? 1 : 0);
  }
  const Bytes after = StreamData(clip);
  ASSERT_EQ(after.size(), static_cast<size_t>(c.newLength) * FrameBytes());
  EXPECT_TRUE(after == expected) << "differs from the module run alone";
  EXPECT_FALSE(after == before);
  // Before the range, and from keptFrom on (moved by what the effect inserted or removed), the
  // clip's own samples.
  const size_t head = kStart * FrameBytes(), kept = (kFrames - c.keptFrom) * FrameBytes();
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + head, after.begin()));
  EXPECT_TRUE(std::equal(before.end() - kept, before.end(), after.end() - kept));

  ASSERT_TRUE(clip.IsUndoAvailable());
  ASSERT_EQ(clip.Undo(), CLIPERR_OK);
  EXPECT_TRUE(StreamData(clip) == before);
}

TEST_P(Apply, ReportsReachTheNotifyWindowWithTheCallersWParam) {
  const ApplyCase& c = GetParam();
  CMAudioStream clip(wav.c_str(), 0);
  ProgressRecorder recorder;
  // The message in the low word, the window in the high word.
  ASSERT_EQ(recorder.Notify(), static_cast<DWORD>(MAKELONG(kProgressMessage, HandleToWord(recorder.Window()))));
  Answering answering(c.answer);
  ASSERT_EQ(ApplyTo(clip, recorder.Notify(), kWParam), CLIPERR_OK);
  const std::vector<Report>& reports = recorder.reports;
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports.back().text, c.caption);
  // Each caption's reports: 0 first, rising, 100 after the last chunk and once more at the end.
  for (size_t i = 0; i < reports.size();) {
    size_t j = i;
    while (j < reports.size() && reports[j].text == reports[i].text) ++j;
    SCOPED_TRACE(reports[i].text);
    ASSERT_GE(j - i, 3u);
    EXPECT_EQ(reports[i].percent, 0);
    for (size_t k = i + 1; k < j; ++k) EXPECT_LE(reports[k - 1].percent, reports[k].percent);
    EXPECT_EQ(reports[j - 2].percent, 100);
    EXPECT_EQ(reports[j - 1].percent, 100);
    i = j;
  }
  for (const Report& r : reports) {
    EXPECT_EQ(r.wParam, kWParam);
    EXPECT_EQ(r.cancel, 0);
  }
}

class ApplyWithDialog : public Apply {};

// Cancel pressed, or the dialog closed (which cancels it).
TEST_P(ApplyWithDialog, CancelInTheDialogLeavesTheClip) {
  CMAudioStream clip(wav.c_str(), 0);
  const Bytes before = StreamData(clip);
  for (UINT message : {WM_COMMAND, WM_CLOSE}) {
    SCOPED_TRACE(message);
    ProgressRecorder recorder;
    Answering answering([message](HWND dlg) { SendMessage(dlg, message, message == WM_COMMAND ? IDCANCEL : 0, 0); });
    EXPECT_EQ(ApplyTo(clip, recorder.Notify(), kWParam), kCancelled);
    EXPECT_EQ(answering.shown, 1);
    EXPECT_TRUE(recorder.reports.empty());  // START never ran
    ExpectUnchanged(clip, before);
  }
}

TEST_P(Apply, CancelFromAReportLeavesTheClip) {
  const ApplyCase& c = GetParam();
  CMAudioStream clip(wav.c_str(), 0);
  const Bytes before = StreamData(clip);
  // At the first report, before any frame is read; at the second, after a chunk was written.
  for (int at : {0, 1}) {
    SCOPED_TRACE(at);
    ProgressRecorder recorder;
    recorder.cancelAt = at;
    Answering answering(c.answer);
    EXPECT_EQ(ApplyTo(clip, recorder.Notify(), kWParam), kCancelled);
    ASSERT_GT(recorder.reports.size(), static_cast<size_t>(at) + 1);
    EXPECT_EQ(recorder.reports.back().percent, 100);  // the last report still comes
    ExpectUnchanged(clip, before);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Apply, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(EveryDialog, ApplyWithDialog, ::testing::ValuesIn(WithDialogs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
