// The brightness plug-in run through the filter host on a small 24-bit DIB, its dialog answered
// by a modal script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/filters/filter_host_fixture.h"

namespace {

using namespace filtertest;

constexpr const char* kCaption = "Effect Settings - Brighten";

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Works out the wanted pixel apart from the plug-in. Sums are made as int and clamped before
// narrowing: 250 + 10 gives 255, where a plain byte would wrap to 4.
Rgb Expected(Rgb p, int amount, int channel) {
  return Rgb{static_cast<uint8_t>(Clamp(p.r + ((channel == 0 || channel == 1) ? amount : 0))),
             static_cast<uint8_t>(Clamp(p.g + ((channel == 0 || channel == 2) ? amount : 0))),
             static_cast<uint8_t>(Clamp(p.b + ((channel == 0 || channel == 3) ? amount : 0)))};
}

bool IsBrightenDialog(HWND dlg) { return HasCaption(dlg, kCaption); }

// Sends what a scroll bar would send, with the position in one word and the control in the other.
// A negative position travels as its 16-bit pattern, so -7 becomes 0xFFF9 and must be read back as
// signed.
void Scroll(HWND dlg, UINT code, int pos = 0) {
  SendMessage(dlg, WM_HSCROLL, code, MAKELONG(static_cast<WORD>(pos), CtlWord(GetDlgItem(dlg, 1003))));
}

class FxlumaHostTest : public FilterHostTest {
 protected:
  FxlumaHostTest() : FilterHostTest("fxluma.eff") {}

  // A dialog step that sets the amount by the thumb and the channel by its radio button.
  static kv::test::ModalScript::Step Settings(int amount, int channel, int answer) {
    // Captures by value, because the step runs inside the later Run, when the arguments of
    // Settings are gone.
    return [=](HWND dlg) {
      if (!IsBrightenDialog(dlg)) return false;
      Scroll(dlg, SB_THUMBPOSITION, amount);
      // The radio buttons have consecutive ids: 1007 for all channels, then 1008 red, 1009 green
      // and 1010 blue.
      Command(dlg, 1007 + channel);
      Command(dlg, answer);
      return true;
    };
  }

  // Compares with the untouched source, so the image must have been through exactly one run since
  // it was made. Amount 0 checks that nothing changed.
  void ExpectImage(int amount, int channel) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb want = Expected(Source(x, y), amount, channel);
        const Rgb got = Pixel(dib_, x, y);
        EXPECT_EQ(got, want) << "pixel " << x << "," << y << " amount " << amount << " channel " << channel;
      }
  }
};

TEST_F(FxlumaHostTest, WithoutDialogTheDefaultsAddTenToAllChannels) {
  ASSERT_TRUE(tool_);
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  ExpectImage(10, 0);
}

TEST_F(FxlumaHostTest, DialogSettingsApplyAndAreKeptForTheNextRun) {
  struct Case {
    int amount, channel;
  } cases[] = {{255, 0}, {-255, 0}, {10, 1}, {-7, 2}, {100, 3}, {-128, 1}};
  for (const Case& c : cases) {
    // A run writes into the DIB, so without a fresh copy the amounts of successive cases would add
    // up.
    ResetImage();
    kv::test::ModalScript script({Settings(c.amount, c.channel, IDOK)});
    EXPECT_EQ(Run(true), ZUNOT_RUN_DONE) << c.amount << "/" << c.channel;
    EXPECT_TRUE(script.Done());
    ExpectImage(c.amount, c.channel);
  }
  // A later run without the dialog (the later frames of a video effect) uses the last settings.
  ResetImage();
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  // The last case, -128 on red only, is what the plug-in has kept.
  ExpectImage(-128, 1);
}

TEST_F(FxlumaHostTest, CancelFailsAndLeavesTheImageAndSettings) {
  kv::test::ModalScript script({Settings(200, 3, IDCANCEL)});
  EXPECT_NE(Run(true), ZUNOT_RUN_DONE);
  EXPECT_TRUE(script.Done());
  // The cancelled 200 on blue must not reach the image.
  ExpectImage(0, 0);
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  // The next run adds the default 10 to all channels, so the cancelled settings were not kept
  // either. No reset is needed, as the image was still the source.
  ExpectImage(10, 0);
}

// A line moves the position by 3 and a page by 25, within -255 to 255: -240 less a page would be
// -265 and stops at -255. The percentage is position * 100 / 255 with the fraction dropped, so 254
// gives 99 and -3 gives -1.
TEST_F(FxlumaHostTest, ScrollCodesAndPercentage) {
  struct Case {
    int start;
    UINT code;
    int position;
    const char* percent;
  } cases[] = {{252, SB_LINEDOWN, 255, "100"}, {251, SB_LINEDOWN, 254, "99"}, {-240, SB_PAGEUP, -255, "-100"},
               {230, SB_PAGEDOWN, 255, "100"}, {229, SB_PAGEDOWN, 254, "99"}, {-253, SB_LINEUP, -255, "-100"},
               {0, SB_LINEUP, -3, "-1"},       {10, SB_ENDSCROLL, 10, "3"},   {-255, SB_THUMBTRACK, -255, "-100"}};
  std::vector<std::string> seen;
  std::vector<int> positions;
  kv::test::ModalScript script({[&](HWND dlg) {
    if (!IsBrightenDialog(dlg)) return false;
    EXPECT_EQ(kv::test::DlgItemText(dlg, 1004), "3");  // the default amount 10
    for (const Case& c : cases) {
      // Each case first puts the thumb at its start, so it does not depend on where the one before
      // ended.
      Scroll(dlg, SB_THUMBPOSITION, c.start);
      Scroll(dlg, c.code, c.start);
      positions.push_back(GetScrollPos(GetDlgItem(dlg, 1003), SB_CTL));
      seen.push_back(kv::test::DlgItemText(dlg, 1004));
    }
    Command(dlg, IDCANCEL);
    return true;
  }});
  Run(true);
  // Also fails if the dialog never opened, and keeps the loop below from reading past the
  // collected values.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(positions[i], cases[i].position) << i;
    EXPECT_EQ(seen[i], cases[i].percent) << i;
  }
}

// The result view after Preview shows the same pixels the run then writes, and the image is smaller
// than the result view, so no frame is drawn over the image view.
TEST_F(FxlumaHostTest, PreviewShowsWhatTheRunApplies) {
  std::vector<COLORREF> preview;
  std::vector<COLORREF> imageBefore, imageAfter;
  kv::test::ModalScript script({[&](HWND dlg) {
    if (!IsBrightenDialog(dlg)) return false;
    Scroll(dlg, SB_THUMBPOSITION, 60);
    Command(dlg, 1008);  // red only
    HWND image = GetDlgItem(dlg, 1100);
    HWND result = GetDlgItem(dlg, 1101);
    EXPECT_TRUE(image && result);
    // Paints now, so that the pixels read next are not those of a window still waiting to be
    // drawn.
    UpdateWindow(image);
    HDC dc = GetDC(image);
    // Reads two pixels past the right and bottom edges as well, where a frame around the image
    // would show.
    for (int y = 0; y < kH + 2; ++y)
      for (int x = 0; x < kW + 2; ++x) imageBefore.push_back(GetPixel(dc, x, y));
    ReleaseDC(image, dc);
    // Preview redraws the result view; the image view is read again to show that it stayed the
    // same.
    Command(dlg, 1005);
    dc = GetDC(image);
    for (int y = 0; y < kH + 2; ++y)
      for (int x = 0; x < kW + 2; ++x) imageAfter.push_back(GetPixel(dc, x, y));
    ReleaseDC(image, dc);
    dc = GetDC(result);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) preview.push_back(GetPixel(dc, x, y));
    ReleaseDC(result, dc);
    Command(dlg, IDOK);
    return true;
  }});
  ASSERT_EQ(Run(true), ZUNOT_RUN_DONE);
  ASSERT_EQ(preview.size(), static_cast<size_t>(kW * kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The DIB holds red first, so its bytes go to RGB in stored order to match the screen
      // colour.
      const Rgb p = Pixel(dib_, x, y);
      EXPECT_EQ(preview[y * kW + x], RGB(p.r, p.g, p.b)) << x << "," << y;
    }
  ExpectImage(60, 1);
  EXPECT_EQ(imageBefore, imageAfter);
  // The image view shows the collected image itself, in the right colours.
  EXPECT_EQ(imageBefore[0], RGB(0, 0, 0));
  // Each row has kW + 2 = 6 entries, so index 2 is the pixel at x 2 in the top row.
  EXPECT_EQ(imageBefore[2], RGB(250, 5, 128));
}

TEST_F(FxlumaHostTest, TheDialogShowsTheLibraryIcon) { ExpectDialogIcon(kCaption, "fxluma.eff"); }

}  // namespace
