// SNDWEAVE's parameter dialogs driven headless through the modal hook: typed values and their
// clamps, sliders (and a locked pair) and their edits, the channel and fade choices, the end codes,
// and a slider library or a dialog that is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/module_seam.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/dialog_support.h"

namespace {

using namespace kv::audiotest;
using kv::test::ModalScript;

// The members are built in the order declared and destroyed in reverse, so the window manager
// exists before the owner window and outlives it. Keep that order when adding members that need
// windows.
class Dialogs : public ::testing::Test {
 protected:
  kv::test::ScopedWindowManager windows;
  Owner owner;
};

// The ASK call blocks until the dialog ends, so the script's steps run inside it and only record
// what they see. The assertions follow once the call has returned, and OK reports its end through
// ok.
TEST_F(Dialogs, MonoLevelShowsTypesAndClamps) {
  double value = 0.29;
  // Starts at 7 so that the 1 expected after OK has to come from the call.
  int16_t ok = 7;
  std::string top, bottom, first, afterNine, afterSlider;
  int start = 0, afterNinePos = 0;
  LPARAM range = 0;
  // The steps hold references to the locals above, so those must stay alive until the ASK call
  // below has returned.
  ModalScript script({
      Act("Gain",
          [&](HWND dlg) {
            top = Text(dlg, IDC_TOP);
            bottom = Text(dlg, IDC_BOTTOM);
            first = Text(dlg, IDC_LEVEL);
            start = SliderPos(dlg, IDC_SLIDER);
            range = SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_GETRANGE, 0, 0);
            // 9 lies above the maximum of 5, so the edit is rewritten to the limit and the slider
            // follows to 500.
            SetDlgItemText(dlg, IDC_LEVEL, "9");
            afterNine = Text(dlg, IDC_LEVEL);
            afterNinePos = SliderPos(dlg, IDC_SLIDER);
            // A slider position is a level in hundredths, so 29 writes "0.29" into the edit. This
            // also undoes the clamped 5.00 before OK; going back to the start position of 28 would
            // have given 0.28.
            MoveSlider(dlg, IDC_SLIDER, 29);
            afterSlider = Text(dlg, IDC_LEVEL);
          }),
      Press("Gain", IDOK),
  });
  ASSERT_EQ(ASKMONOLEVEL(owner, "Gain", &value, 0.0, 5.0, &ok), EFFERR_OK);
  // Shows that the script ran to its end, so the strings and positions checked below were really
  // collected.
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(top, "5.00");
  EXPECT_EQ(bottom, "0.00");
  EXPECT_EQ(first, "0.29");  // shown as passed in, but the slider truncates 28.999...
  EXPECT_EQ(start, 28);
  // The low word is the minimum and the high word the maximum, both in hundredths: 0.0 to 5.0
  // becomes 0 to 500.
  EXPECT_EQ(range, MAKELONG(0, 500));
  EXPECT_EQ(afterNine, "5.00");
  EXPECT_EQ(afterNinePos, 500);
  EXPECT_EQ(afterSlider, "0.29");
  EXPECT_EQ(ok, 1);
  EXPECT_DOUBLE_EQ(value, 0.29);
}

// The edit is rewritten only when the number read from it falls outside the limits. Text that
// reads as 0 stays as typed here, because 0 lies within -1 to 1, yet the slider and OK still use
// the 0.
TEST_F(Dialogs, TextThatIsNoNumberReadsAsZeroAndIsClamped) {
  struct Case {
    const char* typed;
    const char* shown;  // the edit afterwards
    int position;
    double value;  // OK's
  };
  // The texts a C library parser would accept are the telling ones: "0x1p3" is 8 in hexadecimal
  // notation and "inf" is infinite, so either would show as 1.00 if it were taken as a number. "
  // .5xyz" gives 0.5 from its leading part, and "1e999" overflows and ends at the upper limit.
  const Case cases[] = {
      {"abc", "abc", 0, 0.0},          {"nan", "nan", 0, 0.0},         {"inf", "inf", 0, 0.0},
      {"0x1p3", "0x1p3", 0, 0.0},      {"-7", "-1.00", -100, -1.0},    {"1e3", "1.00", 100, 1.0},
      {"  .5xyz", "  .5xyz", 50, 0.5}, {"-0.25", "-0.25", -25, -0.25}, {"1e999", "1.00", 100, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // No case expects 0.75 here or 99 for the position below, so a result that was never stored
    // cannot pass.
    double value = 0.75;
    int16_t ok = 0;
    std::string shown;
    int position = 99;
    ModalScript script({
        Act("DC Offset",
            [&](HWND dlg) {
              SetDlgItemText(dlg, IDC_LEVEL, c.typed);
              shown = Text(dlg, IDC_LEVEL);
              position = SliderPos(dlg, IDC_SLIDER);
            }),
        Press("DC Offset", IDOK),
    });
    ASSERT_EQ(ASKMONOLEVEL(owner, "DC Offset", &value, -1.0, 1.0, &ok), EFFERR_OK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(value, c.value);
  }
}

// The typed 0.75 is within the limits and differs from 0.5, so only the way the dialog ends can
// keep it out of value.
TEST_F(Dialogs, CancelCloseAndEndCodes) {
  // Cancel and the close box leave the value alone and end with 0.
  for (bool close : {false, true}) {
    double value = 0.5;
    int16_t ok = 9;
    ModalScript script({
        Act("Noise Gate", [](HWND dlg) { SetDlgItemText(dlg, IDC_LEVEL, "0.75"); }),
        close ? Act("Noise Gate", [](HWND dlg) { SendMessage(dlg, WM_CLOSE, 0, 0); }) : Press("Noise Gate", IDCANCEL),
    });
    ASSERT_EQ(ASKMONOLEVEL(owner, "Noise Gate", &value, 0.0, 1.0, &ok), EFFERR_OK);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(value, 0.5);
  }
}

// Levels are followed in hundredths: both thumbs start at 100, typing 2 takes them to 200, and
// dragging thumb 2 to 150 takes both there. After the lock is released, typing 4.5 on the right
// must leave the left at 1.50.
TEST_F(Dialogs, StereoLevelLocksEqualValuesAndMovesThePair) {
  double left = 1.0, right = 1.0;
  int16_t ok = 0;
  // Both flags start as the opposite of what is expected, so a step that did not run fails the
  // test.
  bool lockedAtStart = false, lockAfterClick = true;
  std::string leftText, rightText, afterDrag1, afterDrag2, unlocked;
  int thumb2 = 0;
  ModalScript script({
      Act("Gain",
          [&](HWND dlg) {
            // The check box and the slider's own lock are separate states, and both have to be on.
            lockedAtStart = Checked(dlg, IDC_LOCK) && SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_GETLOCK, 0, 0);
            SetDlgItemText(dlg, IDC_LEVELLEFT, "2");  // thumb 1: 100 -> 200, thumb 2 with it
            leftText = Text(dlg, IDC_LEVELLEFT);
            rightText = Text(dlg, IDC_LEVELRIGHT);
            thumb2 = SliderPos(dlg, IDC_SLIDER, true);
            MoveSlider(dlg, IDC_SLIDER, 150, true);  // dragging thumb 2 moves thumb 1 back by 50 too
            afterDrag1 = Text(dlg, IDC_LEVELLEFT);
            afterDrag2 = Text(dlg, IDC_LEVELRIGHT);
            // The Until step after this one holds the script until the box is clear, so the
            // slider's lock is read only after the click has been handled.
            kv::test::ClickDlgItem(dlg, IDC_LOCK);
          }),
      Until("Gain", [](HWND dlg) { return !Checked(dlg, IDC_LOCK); }),
      Act("Gain",
          [&](HWND dlg) {
            lockAfterClick = SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_GETLOCK, 0, 0) != 0;
            // Were the pair still locked, the right thumb's move from 150 to 450 would carry the
            // left one up by 300 as well, and its edit would show "4.50".
            SetDlgItemText(dlg, IDC_LEVELRIGHT, "4.5");
            unlocked = Text(dlg, IDC_LEVELLEFT);
          }),
      Press("Gain", IDOK),
  });
  ASSERT_EQ(ASKSTEREOLEVEL(owner, "Gain", &left, &right, 0.0, 5.0, &ok), EFFERR_OK);
  EXPECT_TRUE(lockedAtStart);
  // The edit being typed into keeps the user's text, while the partner's is written by the dialog
  // with two decimals.
  EXPECT_EQ(leftText, "2");
  EXPECT_EQ(rightText, "2.00");
  EXPECT_EQ(thumb2, 200);
  EXPECT_EQ(afterDrag1, "1.50");
  EXPECT_EQ(afterDrag2, "1.50");
  EXPECT_FALSE(lockAfterClick);
  EXPECT_EQ(unlocked, "1.50");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(left, 1.5);
  EXPECT_EQ(right, 4.5);
}

// A locked move notifies the partner first, then the thumb moved: the edits are written in that
// order, each once.
TEST_F(Dialogs, ALockedPairNotifiesThePartnerFirst) {
  // The window procedure below must be a plain function pointer, so its lambda cannot capture
  // anything and reaches the log and the old procedure through statics.
  static std::vector<int>* written = nullptr;
  static WNDPROC editProc = nullptr;
  std::vector<int> order;
  written = &order;
  // Records which edit gets a new text, then passes the message on. Without the forwarding the
  // edits would not change and OK would not return the moved levels.
  auto logging = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_SETTEXT && written) written->push_back(GetDlgCtrlID(hwnd));
    return CallWindowProc(editProc, hwnd, message, wParam, lParam);
  };
  double left = 0.5, right = 2.5;
  int16_t ok = 0;
  ModalScript script({
      Act("Gain",
          [&](HWND dlg) {
            // One variable keeps the replaced procedure for both edits. The second pass overwrites
            // the first, which works as long as the two edits share the same procedure.
            for (int id : {IDC_LEVELLEFT, IDC_LEVELRIGHT})
              editProc = reinterpret_cast<WNDPROC>(
                  SetWindowLongPtr(GetDlgItem(dlg, id), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+logging)));
            // The start values 0.5 and 2.5 differ, so the lock is set by message instead of
            // relying on the one equal values start with.
            SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_SETLOCK, 1, 0);
            // Drops whatever was logged before the move, so the exact comparison below sees the
            // move alone.
            order.clear();
            MoveSlider(dlg, IDC_SLIDER, 100);  // thumb 1: 50 -> 100, thumb 2: 250 -> 300
          }),
      Press("Gain", IDOK),
  });
  ASSERT_EQ(ASKSTEREOLEVEL(owner, "Gain", &left, &right, 0.0, 5.0, &ok), EFFERR_OK);
  // The static would otherwise keep pointing at the local vector after the test returns. The
  // procedure checks for null before it logs.
  written = nullptr;
  EXPECT_EQ(order, (std::vector<int>{IDC_LEVELRIGHT, IDC_LEVELLEFT}));
  EXPECT_EQ(left, 1.0);
  EXPECT_EQ(right, 3.0);
}

// The channel dialog has only radio buttons, so it must work where the slider library cannot be
// found. Each round checks the start state, clicks one button and compares the two flags OK
// returns.
TEST_F(Dialogs, ChannelStartsOnBothAndNeedsNoSliders) {
  struct Case {
    int click;
    int16_t left, right;
  };
  // Declared before the program directory override, so the empty directory is still there when the
  // override ends.
  kv::audiotest::TempDir empty;
  kv::test::ScopedProgramDirectory noModules(empty.path().string());  // GLIDEBAR cannot load
  for (const Case& c : {Case{IDC_LEFT, 1, 0}, Case{IDC_RIGHT, 0, 1}, Case{IDC_BOTH, 1, 1}}) {
    // Both flags go in as 0, yet the dialog is expected to open on Both: the incoming values do
    // not choose the button.
    int16_t left = 0, right = 0, ok = 0;
    bool both = false;
    std::string caption;
    ModalScript script({
        Act(nullptr,
            [&](HWND dlg) {
              // Checks the two other buttons as well, since a group with more than one button
              // checked would otherwise pass.
              both = Checked(dlg, IDC_BOTH) && !Checked(dlg, IDC_LEFT) && !Checked(dlg, IDC_RIGHT);
              char text[64] = "";
              GetWindowText(dlg, text, sizeof text);
              caption = text;
              kv::test::ClickDlgItem(dlg, c.click);
            }),
        Until(nullptr, [&](HWND dlg) { return Checked(dlg, c.click); }),
        Press(nullptr, IDOK),
    });
    ASSERT_EQ(ASKCHANNEL(owner, "Invert", &left, &right, &ok), EFFERR_OK);
    EXPECT_TRUE(both);
    EXPECT_EQ(caption, "Invert");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
}

// The slider library is out of reach here too, as a plain edit needs none. The number is the
// leading run of digits after blanks, tabs and a sign.
TEST_F(Dialogs, DurationReadsDecimalMilliseconds) {
  kv::audiotest::TempDir empty;
  kv::test::ScopedProgramDirectory noModules(empty.path().string());
  struct Case {
    const char* typed;  // null: left empty
    LONG expected;
  };
  // Reading stops at the first character that is no digit: "12.9" gives 12 and "0x20" gives 0.
  // Numbers beyond 32 bits stop at the nearer limit instead of wrapping round.
  const Case cases[] = {{nullptr, 0},
                        {"1000", 1000},
                        {"  \t-12abc", -12},
                        {"+7", 7},
                        {"99999999999", INT32_MAX},
                        {"-99999999999", INT32_MIN},
                        {"0x20", 0},
                        {"12.9", 12},
                        {"abc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "(empty)");
    // 55 goes in but the edit is expected to open empty, so the old duration is not offered. An
    // edit left empty then replaces it with 0.
    LONG ms = 55;
    int16_t ok = 0;
    std::string before;
    ModalScript script({
        Act("Insert Silence",
            [&](HWND dlg) {
              before = Text(dlg, IDC_DURATION);
              if (c.typed) SetDlgItemText(dlg, IDC_DURATION, c.typed);
            }),
        Press("Insert Silence", IDOK),
    });
    ASSERT_EQ(ASKDURATION(owner, "Insert Silence", &ms, &ok), EFFERR_OK);
    EXPECT_EQ(before, "");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ms, c.expected);
  }
}

// Runs three dialogs in turn: stereo fade, mono fade and crossfade. Each gets a fade type other
// than the one it is expected to return, so a type left untouched shows.
TEST_F(Dialogs, FadesStartOnConcaveAndBoth) {
  double gain = 0.4;
  // Convex goes in, yet Concave must be the button checked at the start.
  int16_t left = 0, right = 0, type = FADE_CONVEX, ok = 0;
  bool concave = false, both = false;
  std::string label, edit;
  ModalScript script({
      Act("Fade Out",
          [&](HWND dlg) {
            concave = Checked(dlg, IDC_CONCAVE) && !Checked(dlg, IDC_CONVEX) && !Checked(dlg, IDC_LINEAR);
            both = Checked(dlg, IDC_BOTH);
            label = Text(dlg, IDC_CAPTION);
            edit = Text(dlg, IDC_LEVEL);
            kv::test::ClickDlgItem(dlg, IDC_RIGHT);
          }),
      Until("Fade Out", [](HWND dlg) { return Checked(dlg, IDC_RIGHT); }),
      Act("Fade Out",
          [&](HWND dlg) {
            // The two radio groups are apart: choosing a channel kept the fade type.
            concave = concave && Checked(dlg, IDC_CONCAVE) && !Checked(dlg, IDC_BOTH);
            // The type is changed only after the channel, so each group is clicked once while the
            // other already holds a known choice.
            kv::test::ClickDlgItem(dlg, IDC_LINEAR);
          }),
      Until("Fade Out", [](HWND dlg) { return Checked(dlg, IDC_LINEAR); }),
      Act("Fade Out",
          [&](HWND dlg) {
            // From here on, both means that Both was checked at the start and that Right survived
            // the click on the fade type.
            both = both && Checked(dlg, IDC_RIGHT);
            // Position 80 stands for 0.80 and replaces the 0.40 the dialog started with.
            MoveSlider(dlg, IDC_SLIDER, 80);
          }),
      Press("Fade Out", IDOK),
  });
  ASSERT_EQ(ASKSTEREOFADE(owner, "Fade Out", "Final Gain Factor", &left, &right, &gain, 0.0, 1.0, &type, &ok),
            EFFERR_OK);
  EXPECT_TRUE(concave);
  EXPECT_TRUE(both);
  EXPECT_EQ(label, "Final Gain Factor");
  EXPECT_EQ(edit, "0.40");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(type, FADE_LINEAR);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);
  EXPECT_DOUBLE_EQ(gain, 0.8);

  // Mono: the label and the level; OK untouched returns "Concave".
  gain = 0.0;
  // Linear goes in and Concave must come back, so the type is returned from the button the dialog
  // starts on, even without a click.
  type = FADE_LINEAR;
  ModalScript mono({Press("Fade In", IDOK)});
  ASSERT_EQ(ASKMONOFADE(owner, "Fade In", "Initial Gain Factor", &gain, 0.0, 1.0, &type, &ok), EFFERR_OK);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(type, FADE_CONCAVE);
  EXPECT_EQ(gain, 0.0);

  // Crossfade: the fade type alone.
  type = FADE_LINEAR;
  ModalScript cross({Act("Crossfade", [](HWND dlg) { kv::test::ClickDlgItem(dlg, IDC_CONVEX); }),
                     Until("Crossfade", [](HWND dlg) { return Checked(dlg, IDC_CONVEX); }), Press("Crossfade", IDOK)});
  // The crossfade is given limits but no level to ask for, so the type is its only result besides
  // ok.
  ASSERT_EQ(ASKCROSSFADE(owner, "Crossfade", 0.0, 1.0, &type, &ok), EFFERR_OK);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(type, FADE_CONVEX);
}

TEST_F(Dialogs, LevelWithChannels) {
  double value = 0.5;
  int16_t left = 0, right = 0, ok = 0;
  std::string label;
  ModalScript script({
      Act("Mix Loop Decay",
          [&](HWND dlg) {
            label = Text(dlg, IDC_CAPTION);
            // 0.125 has a third decimal and an exact binary form. Getting it back unchanged shows
            // that OK uses the text as typed and not a two-decimal or slider value.
            SetDlgItemText(dlg, IDC_LEVEL, "0.125");
            kv::test::ClickDlgItem(dlg, IDC_LEFT);
          }),
      Until("Mix Loop Decay", [](HWND dlg) { return Checked(dlg, IDC_LEFT); }),
      Press("Mix Loop Decay", IDOK),
  });
  ASSERT_EQ(ASKMONOLEVELCHANNELS(owner, "Mix Loop Decay", &value, 0.0, 1.0, &left, &right, &ok), EFFERR_OK);
  // The caller passes no label here, unlike for the fades, so this text comes from the dialog
  // side.
  EXPECT_EQ(label, "Factor");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(value, 0.125);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);
}

// Without GLIDEBAR a dialog with sliders is not shown: 1, and no value is touched.
TEST_F(Dialogs, NoSliderLibrary) {
  kv::audiotest::TempDir empty;
  kv::test::ScopedProgramDirectory noModules(empty.path().string());
  bool shown = false;
  // Should a dialog appear after all, this step notes it and ends it, so the test fails instead of
  // waiting in a modal loop.
  ModalScript script({Act(nullptr, [&](HWND dlg) {
    shown = true;
    EndDialog(dlg, 1);
  })});
  double value = 0.5, right = 0.5;
  // 42 is no end code of a dialog, so finding it afterwards shows that ok was not written at all,
  // not even with 0 or -1.
  int16_t ok = 42, type = 2, l = 5, r = 5;
  REVERBPARAMS reverb{};
  DELAYPARAMS delay{};
  EXPECT_EQ(ASKMONOLEVEL(owner, "Gain", &value, 0, 5, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKSTEREOLEVEL(owner, "Gain", &value, &right, 0, 5, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKMONOFADE(owner, "Fade In", "x", &value, 0, 1, &type, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKSTEREOFADE(owner, "Fade In", "x", &l, &r, &value, 0, 1, &type, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKCROSSFADE(owner, "Crossfade", 0, 1, &type, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKMONOLEVELCHANNELS(owner, "Mix Loop Decay", &value, 0, 1, &l, &r, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKREVERBINFO(owner, &reverb, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKUREVERBINFO(owner, &reverb, &ok), EFFERR_NOSLIDER);
  EXPECT_EQ(ASKDELAYINFO(owner, &delay, &ok), EFFERR_NOSLIDER);
  EXPECT_FALSE(shown);
  EXPECT_EQ(ok, 42);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(l, 5);
}

// A dialog that cannot be created (its template cannot be loaded) ends with -1 and gives the
// values back as they went in.
TEST_F(Dialogs, ADialogThatCannotBeCreated) {
  kv::test::ScopedAllocPolicy policy;
  kv::test::SetGlobalAllocCap(16);  // no template fits
  double value = 0.5;
  // The flags 3 and 4 are values no channel choice returns, so they can only be the ones passed
  // in.
  int16_t ok = 0, left = 3, right = 4;
  LONG ms = 17;
  EXPECT_EQ(ASKMONOLEVEL(owner, "Gain", &value, 0, 5, &ok), EFFERR_OK);
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(ASKCHANNEL(owner, "Clear", &left, &right, &ok), EFFERR_OK);
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, 4);
  EXPECT_EQ(ASKDURATION(owner, "Insert Silence", &ms, &ok), EFFERR_OK);
  EXPECT_EQ(ok, -1);
  EXPECT_EQ(ms, 17);
}

// The position is the centred one plus 5 in each direction, then corrected to the screen. For the
// first case the owner's centre is (300, 250), a 200 by 100 dialog centres at (200, 200), and the
// result is (205, 205).
TEST_F(Dialogs, CentredOverTheOwnerWithinTheScreen) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    RECT owner;
    int cx, cy;
    POINT expected;
  };
  // In the odd case (301 - 100) / 2 is cut to 100 and (201 - 100) / 2 to 50, before the 5 is
  // added. The correction at the right and bottom has the last word: a dialog 40 wider than the
  // screen goes to sw - (sw + 40) - 5 = -45, even though a negative left edge alone would become
  // 0.
  const Case cases[] = {
      {"over the owner, 5 right and down", {100, 100, 500, 400}, 200, 100, {205, 205}},
      {"odd differences round toward zero", {0, 0, 301, 201}, 100, 100, {105, 55}},
      {"off the left and top: 0", {-400, -300, -100, -100}, 200, 100, {0, 0}},
      {"off the right and bottom: pulled back",
       {sw - 100, sh - 50, sw + 300, sh + 250},
       200,
       100,
       {sw - 200 - 5, sh - 100 - 5}},
      {"larger than the screen: negative", {0, 0, 100, 100}, sw + 40, sh + 20, {-45, -25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CreateWindow wants a width and a height, so they are taken as differences of the rectangle's
    // edges.
    HWND o = CreateWindow("KvDialogOwner", "", WS_POPUP, c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                          c.owner.bottom - c.owner.top, nullptr, nullptr, nullptr, nullptr);
    // Starts at (3, 3), which none of the fixed positions above equals, so a window that was not
    // moved fails.
    HWND d = CreateWindow("KvDialogOwner", "", WS_POPUP, 3, 3, c.cx, c.cy, nullptr, nullptr, nullptr, nullptr);
    _CENTERCHILDWINDOW(o, d);
    RECT r;
    GetWindowRect(d, &r);
    EXPECT_EQ(r.left, c.expected.x);
    EXPECT_EQ(r.top, c.expected.y);
    // Centring may move the window but must keep its width.
    EXPECT_EQ(r.right - r.left, c.cx);
    DestroyWindow(d);
    DestroyWindow(o);
  }
}

}  // namespace

namespace {

// Fills a record with small values that differ from the presets, so what a dialog leaves or
// replaces can be told apart: input gains 0.01 to 0.03, output gains 0.02 to 0.06, taps 0.03 to
// 0.09. On the way in, a nonzero fLeft marks a stereo stream; fRight stays 0 and must be set by
// the dialog.
REVERBPARAMS Record(bool stereo) {
  REVERBPARAMS p{};
  for (int i = 0; i < 3; ++i) {
    p.dInGain[i] = 0.01 * (i + 1);
    p.dOutGain[i] = 0.02 * (i + 1);
    p.dTapSecs[i] = 0.03 * (i + 1);
  }
  p.fLeft = stereo ? 1 : 0;
  return p;
}

// Compares exactly, without a tolerance, so the expected numbers must be the very doubles the
// dialog stores. That is why a third is written as 0.333333 in the custom settings below.
void ExpectRecord(const REVERBPARAMS& p, std::array<double, 3> in, std::array<double, 3> out,
                  std::array<double, 3> taps) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.dInGain[i], in[i]) << "input gain " << i;
    EXPECT_EQ(p.dOutGain[i], out[i]) << "output gain " << i;
    EXPECT_EQ(p.dTapSecs[i], taps[i]) << "tap " << i;
  }
}

// A preset replaces the gains and taps of the whole record. Concert Hall is expected at the start
// whatever the record holds, so pressing OK at once already overwrites it.
TEST_F(Dialogs, ReverbSettings) {
  struct Case {
    const char* what;
    int choose;  // 0: OK as it starts
    std::array<double, 3> in, out, taps;
  };
  const Case cases[] = {
      {"OK untouched: Concert Hall", 0, {0.2, 0.3, 0.3}, {0.2, 0.3, 0.2}, {0.5, 0.3, 0.08}},
      {"Canyon", IDC_CANYON, {0.15, 0, 0.35}, {0.5, 0, 0}, {1.0, 0.5, 0.8}},
      {"Large Room", IDC_LARGEROOM, {0.1, 0.2, 0.35}, {0.1, 0.2, 0.1}, {0.2, 0.11, 0.08}},
      {"Small Room", IDC_SMALLROOM, {0, 0, 0.2}, {0, 0, 0.2}, {0.01, 0.01, 0.08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    REVERBPARAMS p = Record(true);
    int16_t ok = 0;
    bool hall = false, both = false;
    // The steps are collected in a vector because the wait for a checked button belongs in the
    // script only when a button is clicked.
    std::vector<ModalScript::Step> steps = {Act("Reverb", [&](HWND dlg) {
      hall = Checked(dlg, IDC_CONCERTHALL);
      both = Checked(dlg, IDC_BOTH) && Enabled(dlg, IDC_LEFT);
      if (c.choose) kv::test::ClickDlgItem(dlg, c.choose);
    })};
    if (c.choose) steps.push_back(Until("Reverb", [&](HWND dlg) { return Checked(dlg, c.choose); }));
    steps.push_back(Press("Reverb", IDOK));
    ModalScript script(steps);
    ASSERT_EQ(ASKREVERBINFO(owner, &p, &ok), EFFERR_OK);
    EXPECT_TRUE(hall);
    EXPECT_TRUE(both);
    EXPECT_EQ(ok, 1);
    ExpectRecord(p, c.in, c.out, c.taps);
    EXPECT_EQ(p.fLeft, 1);
    EXPECT_EQ(p.fRight, 1);
  }
}

TEST_F(Dialogs, ReverbChannels) {
  // Stereo: the choice; mono: the group disabled and both flags 1.
  REVERBPARAMS p = Record(true);
  int16_t ok = 0;
  ModalScript stereo({Act("Reverb", [](HWND dlg) { kv::test::ClickDlgItem(dlg, IDC_RIGHT); }),
                      Until("Reverb", [](HWND dlg) { return Checked(dlg, IDC_RIGHT); }), Press("Reverb", IDOK)});
  ASSERT_EQ(ASKREVERBINFO(owner, &p, &ok), EFFERR_OK);
  EXPECT_EQ(p.fLeft, 0);
  EXPECT_EQ(p.fRight, 1);

  // With fLeft at 0 the record counts as mono, which is what disables the channel group. Both
  // flags must still come back as 1 although they went in as 0.
  p = Record(false);
  bool disabled = false;
  ModalScript mono({Act("Reverb",
                        [&](HWND dlg) {
                          disabled = !Enabled(dlg, IDC_CHANNELS) && !Enabled(dlg, IDC_LEFT) &&
                                     !Enabled(dlg, IDC_RIGHT) && !Enabled(dlg, IDC_BOTH);
                        }),
                    Press("Reverb", IDOK)});
  ASSERT_EQ(ASKREVERBINFO(owner, &p, &ok), EFFERR_OK);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(p.fLeft, 1);
  EXPECT_EQ(p.fRight, 1);
}

// "&Custom Settings..." opens the custom dialog over the same record at once; its delay and mix
// make the whole record. A Cancel in "REVERB" afterwards keeps what it wrote.
TEST_F(Dialogs, CustomReverbNested) {
  struct Case {
    const char* delay;
    const char* mix;
    int end;  // of "REVERB"
    std::array<double, 3> in, taps;
  };
  // The mix gives the gains as 1, 2/3 and 1/3 of itself, and the delay gives the taps as 1, 0.8
  // and 0.6 of itself. So a mix of 0.6 yields 0.6, 0.4, 0.2 and a delay of 0.5 yields 0.5, 0.4,
  // 0.3. In the last case the thirds of the clamped mix of 1 are kept to six decimals.
  const Case cases[] = {
      {"0.05", "0.30", IDOK, {0.3, 0.2, 0.1}, {0.05, 0.04, 0.03}},  // the module's own defaults
      {"0.5", "0.6", IDCANCEL, {0.6, 0.4, 0.2}, {0.5, 0.4, 0.3}},
      {"0.01", "2", IDOK, {1.0, 0.666667, 0.333333}, {0.05, 0.04, 0.03}},  // clamped to 0.05 and 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    REVERBPARAMS p = Record(true);
    int16_t ok = 0;
    std::string delayEdit, mixEdit, top, bottom;
    int delayPos = 0, mixPos = 0, delayMin = 0;
    // Two modal dialogs are nested here. The inner one must end before the step for the outer one
    // can press its button.
    ModalScript script({
        Act("Reverb", [](HWND dlg) { kv::test::ClickDlgItem(dlg, IDC_CUSTOM); }),
        Act("Advanced Reverb Controls",
            [&](HWND dlg) {
              // The start values are read before anything is typed. They are expected to be 0.25
              // and 0.50, not the record's own numbers.
              delayEdit = Text(dlg, IDC_AREVERBDELAYEDIT);
              mixEdit = Text(dlg, IDC_AREVERBMIXEDIT);
              top = Text(dlg, IDC_TOP);
              bottom = Text(dlg, IDC_BOTTOM);
              delayPos = SliderPos(dlg, IDC_AREVERBDELAY);
              mixPos = SliderPos(dlg, IDC_AREVERBMIX);
              // The low word is turned into a signed 16-bit number, as slider ranges may start
              // below zero. The delay's minimum of 0.05 is position 5.
              delayMin = static_cast<int16_t>(LOWORD(SendDlgItemMessage(dlg, IDC_AREVERBDELAY, SLDM_GETRANGE, 0, 0)));
              SetDlgItemText(dlg, IDC_AREVERBDELAYEDIT, c.delay);
              SetDlgItemText(dlg, IDC_AREVERBMIXEDIT, c.mix);
            }),
        Press("Advanced Reverb Controls", IDOK),
        Press("Reverb", c.end),
    });
    ASSERT_EQ(ASKREVERBINFO(owner, &p, &ok), EFFERR_OK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(delayEdit, "0.25");
    EXPECT_EQ(mixEdit, "0.50");
    EXPECT_EQ(top, "1.00");
    EXPECT_EQ(bottom, "0.05");
    EXPECT_EQ(delayPos, 25);
    EXPECT_EQ(mixPos, 50);
    EXPECT_EQ(delayMin, 5);
    // With Cancel the outer dialog reports 0, but the record is still checked below for the values
    // the inner one wrote. A caller cannot take 0 to mean an unchanged record here.
    EXPECT_EQ(ok, c.end == IDOK ? 1 : 0);
    // The input gains are passed twice because the custom dialog gives the output gains the same
    // values.
    ExpectRecord(p, c.in, c.in, c.taps);
  }
}

// Unlike the presets and the custom settings, this dialog starts from the values in the record and
// returns them one by one. Whatever is not edited must come back as it went in.
TEST_F(Dialogs, ExpertReverbTakesEveryValue) {
  REVERBPARAMS p = Record(true);
  int16_t ok = 0;
  std::string shown[9];
  int positions[6] = {};
  std::string clamped;
  int clampedPos = 0;
  std::string fromSlider;
  ModalScript script({
      Act("Expert Reverb Controls",
          [&](HWND dlg) {
            // Counts on the nine edits having consecutive ids: three input gains, three output
            // gains, three taps. The six sliders below have consecutive ids too and belong to the
            // gains alone.
            for (int i = 0; i < 9; ++i) shown[i] = Text(dlg, IDC_INGAINEDIT0 + i);
            for (int i = 0; i < 6; ++i) positions[i] = SliderPos(dlg, IDC_INGAIN0 + i);
            SetDlgItemText(dlg, IDC_OUTGAINEDIT0 + 1, "2");
            clamped = Text(dlg, IDC_OUTGAINEDIT0 + 1);
            clampedPos = SliderPos(dlg, IDC_OUTGAIN0 + 1);
            MoveSlider(dlg, IDC_INGAIN0 + 2, 45);
            fromSlider = Text(dlg, IDC_INGAINEDIT0 + 2);
            // A gain of 2 was cut to 1.00 above, but the taps have no such limits: 3 and even -0.5
            // must reach the record.
            SetDlgItemText(dlg, IDC_TAPEDIT0, "3");
            SetDlgItemText(dlg, IDC_TAPEDIT0 + 1, "-0.5");
          }),
      Press("Expert Reverb Controls", IDOK),
  });
  ASSERT_EQ(ASKUREVERBINFO(owner, &p, &ok), EFFERR_OK);
  const char* expected[9] = {"0.01", "0.02", "0.03", "0.02", "0.04", "0.06", "0.03", "0.06", "0.09"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(shown[i], expected[i]) << i;
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[5], 6);
  EXPECT_EQ(clamped, "1.00");
  EXPECT_EQ(clampedPos, 100);
  EXPECT_EQ(fromSlider, "0.45");
  EXPECT_EQ(ok, 1);
  ExpectRecord(p, {0.01, 0.02, 0.45}, {0.02, 1.0, 0.06}, {3.0, -0.5, 0.09});  // taps as typed
  EXPECT_EQ(p.fLeft, 1);
  EXPECT_EQ(p.fRight, 1);
}

// The dialog starts at 0.25 s and a mix of 0.5 whatever the record holds. The slider reaches down
// to 0.00, yet the smallest delay stored is 0.05 s, so position and stored value differ at the
// bottom.
TEST_F(Dialogs, DigitalDelay) {
  struct Case {
    const char* what;
    int delayPos;  // -1: leave
    const char* mix;
    double delay, expectedMix;
  };
  const Case cases[] = {
      {"as it starts", -1, nullptr, 0.25, 0.5},
      {"the delay slider at 0 stores 0.05 s", 0, nullptr, 0.05, 0.5},
      {"a mix typed out of range", 80, "-3", 0.8, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DELAYPARAMS p{0.05, 0.04, 1, 0};
    int16_t ok = 0;
    std::string labels[4], delayText, mixText;
    int positions[2] = {};
    ModalScript script({
        Act("Digital Delay",
            [&](HWND dlg) {
              // The four limit labels are read through consecutive ids that start at IDC_TOP: top
              // and bottom of the one slider, then of the other.
              for (int i = 0; i < 4; ++i) labels[i] = Text(dlg, IDC_TOP + i);
              positions[0] = SliderPos(dlg, IDC_DELAYSLIDER);
              positions[1] = SliderPos(dlg, IDC_MIXSLIDER);
              // A position of -1 or a null mix leaves that control as the dialog set it up.
              if (c.delayPos >= 0) MoveSlider(dlg, IDC_DELAYSLIDER, c.delayPos);
              if (c.mix) SetDlgItemText(dlg, IDC_MIXEDIT, c.mix);
              delayText = Text(dlg, IDC_DELAYEDIT);
              mixText = Text(dlg, IDC_MIXEDIT);
            }),
        Press("Digital Delay", IDOK),
    });
    ASSERT_EQ(ASKDELAYINFO(owner, &p, &ok), EFFERR_OK);
    EXPECT_EQ(labels[0], "1.00");
    EXPECT_EQ(labels[1], "0.00");
    EXPECT_EQ(labels[2], "1.00");
    EXPECT_EQ(labels[3], "0.00");
    EXPECT_EQ(positions[0], 25);
    EXPECT_EQ(positions[1], 50);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(p.dDelaySecs, c.delay);
    EXPECT_EQ(p.dMix, c.expectedMix);
    EXPECT_EQ(p.fLeft, 1);
    EXPECT_EQ(p.fRight, 1);
  }
  // Cancel leaves the record.
  DELAYPARAMS p{0.05, 0.04, 0, 0};
  int16_t ok = 5;
  ModalScript cancel({Press("Digital Delay", IDCANCEL)});
  ASSERT_EQ(ASKDELAYINFO(owner, &p, &ok), EFFERR_OK);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(p.dDelaySecs, 0.05);
  EXPECT_EQ(p.fLeft, 0);
}

}  // namespace
