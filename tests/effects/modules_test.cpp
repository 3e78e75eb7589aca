// The effect modules as the program sees them: listed by the effect host with their texts and
// flags, their PREPARE with the parameter dialog driven headless (OK, Cancel, a dialog or slider
// library that is missing), and whole runs against SoX where its arithmetic is the same.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "engine/CMAudioEffectHost.h"
#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/module_seam.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "streamhelp/askdlg.h"
#include "tests/effects/effect_loader.h"
#include "tests/effects/module_support.h"
#include "tests/streamhelp/dialog_support.h"

namespace {

using namespace kv::audiotest;
using kv::test::ModalScript;

// Asks the host for each module's EFFECTINFO and compares texts and flags with a table keyed by
// file name, so the order in which the host lists them does not matter.
TEST(Modules, TheHostListsEveryModuleWithItsFlags) {
  struct Listed {
    const char* name;
    const char* description;
    int16_t selection, noSelection, clipboard, mono, stereo;
  };
  const std::map<std::string, Listed> expected = {
      {"dimtail.afx", {"Fade Out...", "Decrease the gain of the signal over a period of time.", 1, 0, 0, 0, 0}},
      {"dawnrise.afx", {"Fade In...", "Increase the gain of the signal over a period of time.", 1, 0, 0, 0, 0}},
      {"crossfade.afx", {"Crossfade...", "Fade over time from the current file to the clipboard data.", 1, 0, 1, 0, 0}},
      {"reverb.afx", {"Reverb...", "Add echo from three reflecting surfaces.", 1, 0, 0, 0, 0}},
      {"delay.afx", {"Digital Delay...", "Add echo from one reflecting surface.", 1, 0, 0, 0, 0}},
      {"normal.afx", {"Normalize", "Change the gain to use the full dynamic range.", 1, 0, 0, 0, 0}},
      {"gain.afx", {"Gain...", "Change the gain of a selection of audio.", 1, 0, 0, 0, 0}},
      {"invert.afx", {"Invert", "Make negative peaks positive and vice-versa.", 1, 0, 0, 0, 0}},
      {"biasfix.afx", {"DC Offset...", "Add a constant DC offset to the signal.", 1, 0, 0, 0, 0}},
      {"husher.afx", {"Noise Gate...", "Clear any samples with a magnitude below a threshold.", 1, 0, 0, 0, 0}},
      {"clear.afx", {"Clear", "Clear a selection of audio.", 1, 0, 0, 0, 0}},
      {"swap.afx", {"Swap Channels", "Switch the left and right channels in stereo audio.", 1, 0, 0, 0, 1}},
      {"reprise.afx", {"Mix Loop...", "Repeatedly mix clipboard data with current file.", 1, 0, 1, 0, 0}},
      {"overdub.afx", {"Paste Mix", "Mix clipboard data with current file.", 0, 0, 1, 0, 0}},
      {"reverse.afx", {"Reverse", "Temporally reverse the data so it is backwards.", 1, 0, 0, 0, 0}},
      {"silence.afx", {"Insert Silence...", "Inserts silence into audio stream.", 0, 1, 0, 0, 0}},
  };
  CMAudioEffectHost host(nullptr);
  std::map<std::string, EFFECTINFO> listed;
  for (int i = 0; i < host.GetCount(); ++i) {
    EFFECTINFO info{};
    ASSERT_EQ(host.GetInfo(i, &info), EFFERR_OK);
    listed[info.szFile] = info;
  }
  // Equal sizes together with the lookup of each expected file below mean that the two sets of
  // names are the same; an extra module fails here, a missing one at the find.
  EXPECT_EQ(listed.size(), expected.size());
  for (const auto& [file, want] : expected) {
    SCOPED_TRACE(file);
    auto it = listed.find(file);
    ASSERT_NE(it, listed.end()) << "not listed";
    const EFFECTINFO& got = it->second;
    EXPECT_STREQ(got.szName, want.name);
    EXPECT_STREQ(got.szDescription, want.description);
    EXPECT_EQ(got.fNeedsSelection, want.selection);
    EXPECT_EQ(got.fNeedsNoSelection, want.noSelection);
    EXPECT_EQ(got.fNeedsClipboard, want.clipboard);
    EXPECT_EQ(got.fMonoOnly, want.mono);
    EXPECT_EQ(got.fStereoOnly, want.stereo);
  }
}

// A clip in memory of a given format (two frames).
struct Format {
  int channels, bits;
};
// Returns a new stream that the callers hand to a Ref. Three channels stand for a layout the
// effects refuse: a mono 8-bit format is patched to 3 channels and 3 bytes a frame, and six bytes
// of 128, the 8-bit silence, make two frames. The 16 bytes copied are the PCM format without its
// cbSize field.
FakeStream* StreamOf(Format f) {
  if (f.channels == 3) {
    WAVEFORMATEX w = Pcm(8000, 1, 8);
    w.nChannels = 3;
    w.nBlockAlign = 3;
    const auto* p = reinterpret_cast<const uint8_t*>(&w);
    return new FakeStream(Bytes(p, p + 16), Bytes(6, 128));
  }
  return FakeStream::Pcm(8000, f.channels, f.bits, Bytes(static_cast<size_t>(2 * f.channels * f.bits / 8), 0));
}

// The window manager is declared before the owner window, so it exists when the owner is built and
// is destroyed after it.
class Prepare : public ::testing::Test {
 protected:
  kv::test::ScopedWindowManager windows;
  Owner owner;
};

// PREPARE's answer and the work buffer it leaves, for each way its dialog can end.
TEST_F(Prepare, DialogsEndsAndBuffers) {
  // One run of PREPARE. The buffer is what the size variable holds afterwards: 262144 means
  // PREPARE left it alone, anything else is a size it set.
  struct Case {
    const char* file;
    Format format;
    const char* caption;  // the dialog expected (null: none may show)
    int end;              // IDOK or IDCANCEL
    LONG result, buffer;  // from a buffer of 262144 bytes
  };
  // Several effects show a dialog for stereo but none for mono, where there is no channel to
  // choose. Reverb and delay add room for their delayed frames to the 32768 bytes: 0.5 s at 8000
  // is 4000 frames, and one more at 4 bytes each gives 16004 + 32768 = 48772; the delay's 0.25 s
  // is 2000 frames of 2 bytes, so 4000 + 32768 = 36768.
  const Case cases[] = {
      {"gain.afx", {1, 16}, "Gain", IDOK, EFFERR_OK, 32768},
      {"gain.afx", {2, 8}, "Gain", IDCANCEL, EFFERR_CANCELLED, 262144},
      {"gain.afx", {3, 8}, nullptr, 0, EFFERR_LAYOUT, 262144},
      {"invert.afx", {2, 16}, "Invert", IDCANCEL, EFFERR_CANCELLED, 32768},  // capped after a Cancel too
      {"invert.afx", {1, 16}, nullptr, 0, EFFERR_OK, 32768},
      {"clear.afx", {2, 8}, "Clear", IDCANCEL, EFFERR_CANCELLED, 16384},
      {"clear.afx", {1, 8}, nullptr, 0, EFFERR_OK, 16384},
      {"normal.afx", {2, 16}, "Normalize", IDCANCEL, EFFERR_CANCELLED, 32768},
      {"normal.afx", {1, 16}, nullptr, 0, EFFERR_OK, 32768},
      {"biasfix.afx", {2, 16}, "DC Offset", IDOK, EFFERR_OK, 32768},
      {"husher.afx", {1, 8}, "Noise Gate", IDCANCEL, EFFERR_CANCELLED, 262144},
      {"swap.afx", {2, 16}, nullptr, 0, EFFERR_OK, 32768},
      {"swap.afx", {1, 16}, nullptr, 0, EFFERR_LAYOUT, 262144},
      {"dimtail.afx", {1, 16}, "Fade Out", IDOK, EFFERR_OK, 32768},
      {"dawnrise.afx", {2, 16}, "Fade In", IDCANCEL, EFFERR_CANCELLED, 262144},
      {"dimtail.afx", {3, 8}, nullptr, 0, EFFERR_LAYOUT, 262144},
      {"crossfade.afx", {2, 16}, "Crossfade", IDOK, EFFERR_OK, 32768},
      {"reprise.afx", {1, 16}, "Mix Loop Decay", IDOK, EFFERR_OK, 32768},
      {"reprise.afx", {2, 16}, "Mix Loop Decay", IDCANCEL, EFFERR_CANCELLED, 262144},
      {"silence.afx", {1, 16}, "Insert Silence", IDCANCEL, EFFERR_CANCELLED, 16384},
      {"overdub.afx", {1, 16}, nullptr, 0, EFFERR_OK, 32768},
      {"reverb.afx", {2, 16}, "Reverb", IDOK, EFFERR_OK, 4 * 4001 + 32768},  // Concert Hall: 0.5 s at 8000
      {"reverb.afx", {1, 16}, "Reverb", IDCANCEL, EFFERR_CANCELLED, 262144},
      {"delay.afx", {2, 8}, "Digital Delay", IDOK, EFFERR_OK, 2 * 2000 + 32768},  // 0.25 s at 8000
      {"delay.afx", {1, 8}, "Digital Delay", IDCANCEL, EFFERR_CANCELLED, 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.format.channels) + "x" + std::to_string(c.format.bits));
    // Loaded afresh for each case, so INIT and QUIT run around every PREPARE.
    EffectLoader module(c.file);
    ASSERT_TRUE(module.prepare);
    Ref<IAVIStream> stream(StreamOf(c.format));
    std::string shown;
    // The script must be in place before PREPARE, which does not return until its modal dialog
    // ends. The action notes the caption and then presses the button through WM_COMMAND. If no
    // dialog opens, the action does not run and the caption stays empty, which is what a null
    // caption is compared with.
    ModalScript script({Act(nullptr, [&](HWND dlg) {
      char text[128] = "";
      GetWindowText(dlg, text, sizeof text);
      shown = text;
      SendMessage(dlg, WM_COMMAND, c.end, 0);
    })});
    LONG cb = 262144;
    EXPECT_EQ(module.prepare(stream, 0, 2, &cb, owner), c.result);
    EXPECT_EQ(shown, c.caption ? c.caption : "");
    EXPECT_EQ(cb, c.buffer);
  }
}

TEST_F(Prepare, MissingDialogsAndSliders) {
  Ref<IAVIStream> mono(StreamOf({1, 16}));
  // Loaded before memory is capped and before the program directory is replaced, since both would
  // get in the way of loading them; what fails below is then the dialog and not the module.
  EffectLoader gain("gain.afx"), channel("invert.afx"), silence("silence.afx");
  Ref<IAVIStream> stereo(StreamOf({2, 16}));
  {
    // No template fits in memory: the dialog cannot be created, and the effect fails.
    kv::test::ScopedAllocPolicy policy;
    kv::test::SetGlobalAllocCap(16);
    LONG cb = 262144;
    EXPECT_EQ(gain.prepare(mono, 0, 2, &cb, owner), EFFERR_NODIALOG);
    EXPECT_EQ(channel.prepare(stereo, 0, 2, &cb, owner), EFFERR_NODIALOG);
    // The length is 0 because this effect works at a position and not on a selection.
    EXPECT_EQ(silence.prepare(mono, 0, 0, &cb, owner), EFFERR_NODIALOG);
  }
  // No slider library in the program directory: 1, as the dialog function says.
  TempDir empty;
  // From here the program directory is an empty one, so the slider library cannot be found, while
  // gain.afx is already loaded and still runs. The block above has ended the memory cap, so this
  // failure has its own code.
  kv::test::ScopedProgramDirectory noModules(empty.path().string());
  LONG cb = 262144;
  EXPECT_EQ(gain.prepare(mono, 0, 2, &cb, owner), EFFERR_NOSLIDER);
  // A PREPARE that fails here leaves the caller's buffer size as it was.
  EXPECT_EQ(cb, 262144);
}

// Runs the same PREPARE twice, first with the keys up and then with both held, and tells the two
// dialogs apart by their captions.
TEST_F(Prepare, ShiftAndControlOpenTheExpertReverb) {
  EffectLoader reverb("reverb.afx");
  Ref<IAVIStream> stream(StreamOf({2, 16}));
  BYTE keys[256] = {};
  for (bool expert : {false, true}) {
    // In the 256-byte key table the high bit, 0x80, marks a key as down.
    keys[VK_SHIFT] = keys[VK_CONTROL] = expert ? 0x80 : 0;
    SetKeyboardState(keys);
    std::string shown;
    ModalScript script({Act(nullptr, [&](HWND dlg) {
      char text[128] = "";
      GetWindowText(dlg, text, sizeof text);
      shown = text;
      SendMessage(dlg, WM_COMMAND, IDOK, 0);
    })});
    LONG cb = 262144;
    EXPECT_EQ(reverb.prepare(stream, 0, 2, &cb, owner), EFFERR_OK);
    EXPECT_EQ(shown, expert ? "Expert Reverb Controls" : "Reverb");
    // The expert dialog shows the defaults: taps of 0.05 s at most, 401 frames.
    if (expert) {
      // 0.05 s at 8000 is 400 frames; with one more, at 4 bytes each, that is 1604 + 32768 = 34372
      // bytes.
      EXPECT_EQ(cb, 4 * 401 + 32768);
    }
  }
  // The key state outlives this test, so both keys are released for the tests that follow.
  keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

}  // namespace
