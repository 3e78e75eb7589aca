// Whole runs of the real modules (PREPARE with its dialog answered, then START) over WAV files
// that SoX made, against SoX doing the same work sample for sample (`sox -D`, no dither): invert,
// swap, clear, gain and DC offset where SoX's rounding equals ours, and insert silence.
#include <gtest/gtest.h>

#include <functional>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "tests/effects/effect_loader.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/dialog_support.h"

namespace {

using namespace kv::audiotest;
using kv::test::ModalScript;

// One module run paired with the SoX effect that must give the same bytes. The answer acts on the
// module's dialog, while sox is pasted into a command line as it stands.
struct Case {
  const char* what;
  const char* file;
  std::function<void(HWND)> answer;  // the dialog's (null: none shows)
  const char* sox;                   // the same effect in SoX, on the range
  int channels, bits;
  double volume;  // of the input sweeps, so that nothing SoX would clip differently clips
  LONG start, length;
};

// The range's effect by SoX: the part before it, the range through the effect, the part after.
void SoxOverRange(const std::string& in, const std::string& out, const char* effect, LONG start, LONG length,
                  const TempDir& dir) {
  // Scratch files with fixed names, overwritten by the next call. The suffix s makes SoX count
  // samples per channel instead of seconds: start 100 with length 3000 cuts 0 to 99, then 100 to
  // 3099, then the rest from 3100. Given several inputs, SoX joins them in order, so a, b and c
  // must be named in that order.
  const std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  Must("sox -D " + Quote(in) + " " + Quote(a) + " trim 0 " + std::to_string(start) + "s");
  Must("sox -D " + Quote(in) + " " + Quote(b) + " trim " + std::to_string(start) + "s " + std::to_string(length) +
       "s " + effect);
  Must("sox -D " + Quote(in) + " " + Quote(c) + " trim " + std::to_string(start + length) + "s");
  Must("sox -D " + Quote(a) + " " + Quote(b) + " " + Quote(c) + " " + Quote(out));
}

void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }
// Sends what a press of the OK button would send. SendMessage returns after the dialog has handled
// it, so text must be typed before this call.
void Ok(HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }

TEST(AgainstSox, SampleForSample) {
  kv::test::ScopedWindowManager windows;
  Owner owner;
  // These helpers return functions that run later, while the dialog is open, so they capture their
  // arguments by value. The text is held as a bare pointer, which string literals keep valid.
  auto typed = [](int id, const char* text) {
    return [id, text](HWND dlg) {
      Type(dlg, id, text);
      Ok(dlg);
    };
  };
  auto channel = [](int id) {
    return [id](HWND dlg) {
      CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, id);
      Ok(dlg);
    };
  };
  auto stereoGain = [](const char* left, const char* right) {
    return [left, right](HWND dlg) {
      // CheckDlgButton changes the box without notifying the dialog, so the slider is told
      // separately. Both come before the typing, because the two channels are to get different
      // levels.
      CheckDlgButton(dlg, IDC_LOCK, 0);
      SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_SETLOCK, 0, 0);
      Type(dlg, IDC_LEVELLEFT, left);
      Type(dlg, IDC_LEVELRIGHT, right);
      Ok(dlg);
    };
  };
  auto offset = [](const char* value, int id) {
    return [value, id](HWND dlg) {
      Type(dlg, IDC_LEVEL, value);
      CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, id);
      Ok(dlg);
    };
  };
  // The volumes leave headroom: 0.45 * 2 and 0.3 * 3 reach 0.9, 0.2 * 4 reaches 0.8. The odd
  // offsets make truncation and rounding agree: 0.25 * 32767 is 8191.75, which truncates to 8191
  // but rounds to 8192, whereas 0.25001 gives 8192.08 and 0.10001 gives 3277.03, the same either
  // way.
  const Case cases[] = {
      {"invert 16-bit mono", "invert.afx", nullptr, "vol -1", 1, 16, 1.0, 100, 3000},
      {"invert 8-bit stereo, both", "invert.afx", channel(IDC_BOTH), "vol -1", 2, 8, 1.0, 7, 2500},
      {"invert 16-bit stereo, left", "invert.afx", channel(IDC_LEFT), "remix 1v-1 2", 2, 16, 1.0, 50, 2000},
      {"swap 16-bit", "swap.afx", nullptr, "remix 2 1", 2, 16, 1.0, 10, 3000},
      {"swap 8-bit", "swap.afx", nullptr, "remix 2 1", 2, 8, 1.0, 1, 3998},
      {"clear 16-bit mono", "clear.afx", nullptr, "vol 0", 1, 16, 1.0, 500, 1500},
      {"clear 8-bit stereo, both", "clear.afx", channel(IDC_BOTH), "vol 0", 2, 8, 1.0, 3, 3000},
      {"clear 16-bit stereo, right", "clear.afx", channel(IDC_RIGHT), "remix 1 0", 2, 16, 1.0, 20, 2000},
      {"gain 2 on 16-bit mono", "gain.afx", typed(IDC_LEVEL, "2"), "vol 2", 1, 16, 0.45, 11, 3500},
      {"gain 3 on 8-bit mono", "gain.afx", typed(IDC_LEVEL, "3"), "vol 3", 1, 8, 0.3, 11, 3500},
      {"gain 4 and 2 on 16-bit stereo", "gain.afx", stereoGain("4", "2"), "remix 1v4 2v2", 2, 16, 0.2, 40, 3000},
      {"DC offset 0.10001 on 16-bit mono", "biasfix.afx", typed(IDC_LEVEL, "0.10001"), "dcshift 0.10001", 1, 16, 0.45,
       30, 3000},
      {"DC offset -0.25001 on 16-bit stereo, both", "biasfix.afx", offset("-0.25001", IDC_BOTH), "dcshift -0.25001", 2,
       16, 0.45, 30, 3000},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir / "in.wav", expected = dir / "expected.wav";
    const std::string rate = "8000";
    // Half a second at 8000 Hz is 4000 frames. In stereo, the two sweeps run in opposite
    // directions, one per channel, so mixed-up channels would show. WAV stores 8-bit samples
    // unsigned and 16-bit ones signed.
    Must("sox -D -n -r " + rate + " -c " + std::to_string(c.channels) + " -b " + std::to_string(c.bits) + " -e " +
         (c.bits == 8 ? "unsigned-integer " : "signed-integer ") + Quote(in) +
         " synth 0.5 sine 200-3000 sine 3500-300 vol " + std::to_string(c.volume));
    SoxOverRange(in, expected, c.sox, c.start, c.length, dir);

    EffectLoader module(c.file);
    ASSERT_TRUE(module.prepare && module.start);
    Ref<IAVIStream> clip(OpenEditable(in));
    ASSERT_TRUE(clip);
    // Records whether a dialog appeared. A row without an answer still sets it if one shows, so
    // the check after PREPARE catches both a missing dialog and an unexpected one.
    bool asked = false;
    // Must be in place before PREPARE, which shows the dialog and returns once it has been
    // answered.
    ModalScript script({Act(nullptr, [&](HWND dlg) {
      asked = true;
      if (c.answer) c.answer(dlg);
    })});
    LONG cb = 262144;
    // The typed values are not passed to START, so the module carries them over from this call.
    // Both calls must therefore go to the same loaded module, in this order.
    ASSERT_EQ(module.prepare(clip, c.start, c.length, &cb, owner), EFFERR_OK);
    EXPECT_EQ(asked, c.answer != nullptr);
    Bytes buffer(static_cast<size_t>(cb));
    ASSERT_EQ(module.start(clip, c.start, c.length, buffer.data(), cb, 0, 0), EFFERR_OK);
    const Bytes ours = ReadAll(clip);
    const Bytes theirs = SoxData(expected);
    // Checked first so that a wrong length stops the row. The comparison after it yields a plain
    // true or false, so a failure does not print thousands of bytes.
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
    const Bytes before = SoxData(in);
    // The ranges and effects are chosen to change the input; a run that did nothing would fail
    // here.
    EXPECT_FALSE(ours == before);
    // Saved as a new wave, SoX reads the same samples.
    const std::string saved = dir / "saved.wav";
    SaveWav(clip, saved);
    EXPECT_TRUE(SoxData(saved) == ours);
  }
}

// Insert silence against `pad`: the typed milliseconds at the position.
TEST(AgainstSox, InsertSilenceIsPad) {
  kv::test::ScopedWindowManager windows;
  Owner owner;
  struct Pad {
    int rate, channels, bits;
    const char* typed;
    LONG frames, at;
  };
  // The expected frames are rate * milliseconds / 1000, truncated: 22050 * 1 / 1000 is 22.05, so
  // 22, and 11025 * 250 / 1000 is 2756.25, so 2756. The third row also covers blanks and a unit
  // around the number. In the last row, 0.5 s at 8000 Hz makes 4000 frames, which is the position
  // itself.
  const Pad cases[] = {
      {22050, 1, 16, "1000", 22050, 300},
      {22050, 2, 8, "1", 22, 0},
      {11025, 2, 16, "  250 ms", 2756, 5512},
      {8000, 1, 8, "37", 296, 4000},  // at the very end: appended
  };
  TempDir dir;
  EffectLoader silence("silence.afx");
  for (const Pad& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string in = dir / "in.wav", expected = dir / "expected.wav";
    MakeWav(in, c.rate, c.channels, c.bits, c.rate == 8000 ? 0.5 : 0.5);
    // pad takes length@position, both in samples because of the s suffix.
    Must("sox -D " + Quote(in) + " " + Quote(expected) + " pad " + std::to_string(c.frames) + "s@" +
         std::to_string(c.at) + "s");
    Ref<IAVIStream> clip(OpenEditable(in));
    ModalScript script({Act("Insert Silence", [&](HWND dlg) {
      Type(dlg, IDC_DURATION, c.typed);
      Ok(dlg);
    })});
    LONG cb = 262144;
    // The selection is empty: the position says where to insert, and the length comes from the
    // dialog.
    ASSERT_EQ(silence.prepare(clip, c.at, 0, &cb, owner), EFFERR_OK);
    // This module caps the buffer at 16384 bytes. The first row inserts 22050 frames of 2 bytes,
    // 44100 bytes in all, so its silence is larger than the buffer.
    EXPECT_EQ(cb, 16384);
    Bytes buffer(static_cast<size_t>(cb));
    ASSERT_EQ(silence.start(clip, c.at, 0, buffer.data(), cb, 0, 0), EFFERR_OK);
    // Compares the whole clip, so the audio before and after the inserted silence must be intact
    // as well.
    EXPECT_TRUE(ReadAll(clip) == SoxData(expected));
  }
}

}  // namespace
