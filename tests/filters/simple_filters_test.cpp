// Sharpen, average, dither and negative, run as plug-ins through the host over small images.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/controls.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;

// The 8 x 8 threshold table: row x mod 8, column y mod 8.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// The filters as one whole-image computation each, to hold the band-by-band runs against.
Pixels referenceWindow(const Pixels& in, bool sharpen) {
  // Starting from a copy leaves the border pixels as they were. Sums are read from the input, so
  // pixels already written don't feed into their neighbours.
  Pixels out = in;
  // Only pixels with all eight neighbours are visited; an image under 3 pixels wide or high comes
  // back unchanged.
  for (int y = 1; y + 1 < in.height; ++y)
    for (int x = 1; x + 1 < in.width; ++x)
      for (int c = 0; c < 3; ++c) {
        int s = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            // The sharpen weights are 16 in the centre, -2 on the four sides and -1 on the four
            // corners. They add up to 16 - 8 - 4 = 4, so dividing by 4 keeps a flat area at its
            // value.
            const int v = in.at(x + dx, y + dy, c);
            if (sharpen)
              s += (dx == 0 && dy == 0 ? 16 : (dx == 0 || dy == 0 ? -2 : -1)) * v;
            else
              s += v;
          }
        // Both divisions truncate. Sharpening can leave the byte range and is clamped; an average
        // can't, as 9 * 255 / 9 is 255 at most.
        out.at(x, y, c) = static_cast<uint8_t>(sharpen ? std::clamp(s / 4, 0, 255) : s / 9);
      }
  return out;
}

// The mean of the three channels is cut to a level from 0 to 63, and all three channels turn white
// where the table entry is below it. The column x picks the table's first index and the row y its
// second; swapping them would give another pattern.
Pixels referenceDither(const Pixels& in) {
  Pixels out = in;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const int level = ((in.at(x, y, 0) + in.at(x, y, 1) + in.at(x, y, 2)) / 3) >> 2;
      for (int c = 0; c < 3; ++c) out.at(x, y, c) = kBayer[x % 8][y % 8] < level ? 255 : 0;
    }
  return out;
}

Pixels referenceNegative(const Pixels& in) {
  Pixels out = in;
  for (uint8_t& b : out.bytes) b = static_cast<uint8_t>(255 - b);
  return out;
}

// A fixed seed gives the same image on each run, so a failure can be repeated. Only the low 8 bits
// of each random number are kept.
Pixels noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (uint8_t& b : p.bytes) b = static_cast<uint8_t>(random());
  return p;
}

// A 3 x 3 image from its nine values per channel, the same in every channel.
Pixels grid(const std::vector<int>& values, int width) {
  // The height follows from the count, which must be a multiple of the width: six values at width
  // 3 make a 3 x 2 image.
  const int height = static_cast<int>(values.size()) / width;
  Pixels p{width, height, std::vector<uint8_t>(values.size() * 3)};
  for (size_t i = 0; i < values.size(); ++i)
    for (int c = 0; c < 3; ++c) p.bytes[i * 3 + c] = static_cast<uint8_t>(values[i]);
  return p;
}

// Gives each test a host window that logs its messages and a filter tool bound to it. Apply
// carries an image through a plug-in and back.
class SimpleFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::test::RegisterRecorderClass();
    window = kv::test::CreateRecorder(&log, "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    tool = ZUNOTOOL_NEW(window);
    ASSERT_NE(tool, nullptr);
  }
  // The tool goes first, while the window it was made for still exists.
  void TearDown() override { ZUNOTOOL_DELETE(tool); }

  // Runs a filter of the program directory over the pixels; the result code in `result`.
  Pixels Apply(const char* plugin, const Pixels& in, int* result = nullptr) {
    // The tool is given the handle and the plug-in changes the block in place, so the result is
    // read from the same handle. Without a result pointer the run must succeed; with one the
    // caller judges the code.
    HGLOBAL dib = MakeDib(in);
    EXPECT_TRUE(ZUNOTOOL_SETIMAGE(tool, dib));
    const int r = ZUNOTOOL_NEWPLUGIN(tool, plugin);
    if (result) {
      *result = r;
    } else {
      EXPECT_EQ(r, ZUNOT_RUN_DONE) << plugin;
    }
    // Checked after failed and aborted runs too: the bytes that fill up each row must not be
    // touched.
    EXPECT_TRUE(PaddingIntact(dib));
    Pixels out = ReadDib(dib);
    FreeDib(dib);
    return out;
  }

  // Declared before the window manager so that it is destroyed after it; the recorder window was
  // given its address.
  kv::test::MessageLog log;
  kv::test::ScopedWindowManager windows;
  MessageBoxRecorder boxes;
  HWND window = nullptr;
  LPMPITOOL tool = nullptr;
};

TEST_F(SimpleFilters, SharpenByHand) {
  struct Case {
    const char* name;
    std::vector<int> values;  // 3 x 3
    int centre;
  };
  // With eight neighbours of 100 the weights take away 1200. A centre of 50 gives (800 - 1200) / 4
  // = -100, 200 gives (3200 - 1200) / 4 = 500, and 110 gives (1760 - 1200) / 4 = 140.
  const std::vector<Case> cases = {
      {"uniform grey stays", {90, 90, 90, 90, 90, 90, 90, 90, 90}, 90},
      {"a dark spike clamps to 0", {100, 100, 100, 100, 50, 100, 100, 100, 100}, 0},
      {"a bright spike clamps to 255", {100, 100, 100, 100, 200, 100, 100, 100, 100}, 255},
      {"a slightly brighter centre", {100, 100, 100, 100, 110, 100, 100, 100, 100}, 140},
      // -10 - 40 - 30 - 80 + 800 - 120 - 70 - 160 - 91 = 199, and 199 / 4 truncates to 49.
      {"the quotient truncates", {10, 20, 30, 40, 50, 60, 70, 80, 91}, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels in = grid(c.values, 3);
    Pixels expected = in;
    for (int ch = 0; ch < 3; ++ch) expected.at(1, 1, ch) = static_cast<uint8_t>(c.centre);
    EXPECT_EQ(Apply("fxkeen.eff", in), expected);
  }
}

TEST_F(SimpleFilters, AverageByHand) {
  // 1 + ... + 8 + 10 = 46, and 46 / 9 truncates to 5.
  Pixels in = grid({1, 2, 3, 4, 5, 6, 7, 8, 10}, 3);
  in.at(1, 1, 2) = 200;  // the channels are averaged apart: (46 - 5 + 200) / 9 = 26
  Pixels expected = in;
  expected.at(1, 1, 0) = 5;
  expected.at(1, 1, 1) = 5;
  expected.at(1, 1, 2) = 26;
  EXPECT_EQ(Apply("fxsoft.eff", in), expected);
}

TEST_F(SimpleFilters, TheWindowFiltersLeaveTheBordersAndTinyImages) {
  for (const char* plugin : {"fxkeen.eff", "fxsoft.eff"}) {
    // Each size has a side of 1 or 2, so no pixel has a full 3 x 3 window.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {1, 7}, {7, 1}, {2, 9}, {9, 2}}) {
      SCOPED_TRACE(std::string(plugin) + " " + std::to_string(w) + "x" + std::to_string(h));
      const Pixels in = noise(w, h, static_cast<unsigned>(w * 31 + h));
      EXPECT_EQ(Apply(plugin, in), in);
    }
    // Here the window does fit, and only the outer ring is compared; the inner pixels are covered
    // by the comparison with referenceWindow.
    const Pixels in = noise(6, 5, 7);
    const Pixels out = Apply(plugin, in);
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(out.at(x, 0, c), in.at(x, 0, c));
        EXPECT_EQ(out.at(x, 4, c), in.at(x, 4, c));
      }
    for (int y = 0; y < 5; ++y)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(out.at(0, y, c), in.at(0, y, c));
        EXPECT_EQ(out.at(5, y, c), in.at(5, y, c));
      }
  }
}

TEST_F(SimpleFilters, DitherByHand) {
  // Black stays black; white becomes white except where the table holds 63.
  const Pixels black = Apply("fxdots.eff", Uniform(9, 9, 0));
  // Black has level 0, and no table entry is below 0.
  EXPECT_EQ(black, Uniform(9, 9, 0));
  const Pixels white = Apply("fxdots.eff", Uniform(9, 9, 255));
  // White has level 255 >> 2 = 63, and 63 is not below 63. The 9 x 9 size makes the table wrap, so
  // the black dot at (7, 0) comes again at (7, 8).
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(white.at(x, y, 1), (x % 8 == 7 && y % 8 == 0) ? 0 : 255) << x << "," << y;
  // (100 + 130 + 160) / 3 = 130, level 32: white where the table is below 32. Row 0 reads the
  // table's first column: 0 48 12 60 3 51 15 63.
  Pixels grey{8, 1, {}};
  for (int x = 0; x < 8; ++x) grey.bytes.insert(grey.bytes.end(), {100, 130, 160});
  const Pixels dots = Apply("fxdots.eff", grey);
  const std::vector<int> row0 = {255, 0, 255, 0, 255, 0, 255, 0};
  for (int x = 0; x < 8; ++x)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dots.at(x, 0, c), row0[x]) << x;
}

TEST_F(SimpleFilters, NegativeByHandAndTwice) {
  const Pixels in = grid({0, 1, 127, 128, 254, 255}, 3);
  EXPECT_EQ(Apply("fxinv.eff", in), grid({255, 254, 128, 127, 1, 0}, 3));
  const Pixels image = noise(13, 6, 3);
  // 255 - (255 - b) = b, so two runs restore the image exactly.
  EXPECT_EQ(Apply("fxinv.eff", Apply("fxinv.eff", image)), image);
}

TEST_F(SimpleFilters, BandBordersLeaveNoSeam) {
  // Odd sizes, so that rows are padded and the dither table wraps inside the image.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{37, 29}, {3, 40}, {64, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Pixels in = noise(w, h, static_cast<unsigned>(w + h));
    EXPECT_EQ(Apply("fxkeen.eff", in), referenceWindow(in, true));
    EXPECT_EQ(Apply("fxsoft.eff", in), referenceWindow(in, false));
    EXPECT_EQ(Apply("fxdots.eff", in), referenceDither(in));
    EXPECT_EQ(Apply("fxinv.eff", in), referenceNegative(in));
  }
}

TEST_F(SimpleFilters, ProgressComesRowByRow) {
  // Creating the window may already have logged messages, which would upset the exact comparison.
  log.Clear();
  Apply("fxinv.eff", Uniform(4, 4, 9));
  std::vector<kv::test::ExpectedMessage> expected;
  // The report for row y of 4 is y * 100 / 4. It comes before the row is finished, so there is no
  // report of 100.
  for (int percent : {0, 25, 50, 75})
    expected.push_back({WM_FILTERPROGRESS, kv::test::kWParam | kv::test::kLParam, 1, percent});
  EXPECT_EQ(log.Compare(expected), "");
}

TEST_F(SimpleFilters, EscapeDuringSharpenStopsAtTheNextBand) {
  // The progress report of row 5 presses Escape; the next band's abort test stops the run.
  kv::test::SetRecorderHandler(window, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // With 10 rows, row 5 reports 5 * 100 / 10 = 50. The key is posted, not sent, so it waits in
    // the queue until the host looks for it.
    if (m == WM_FILTERPROGRESS && LOWORD(l) == 50) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return std::nullopt;
  });
  const Pixels in = noise(5, 10, 11);
  int result = 0;
  // Passing the result pointer keeps Apply from demanding a completed run.
  const Pixels out = Apply("fxkeen.eff", in, &result);
  EXPECT_EQ(result, ZUNOT_RUN_ABORTED);
  // A sharpened row needs the row below it, which is why output runs one row behind the rows being
  // read.
  const Pixels sharpened = referenceWindow(in, true);
  // The report of row 5 came while output row 4 was made: rows up to 4 are sharpened.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(out.at(x, y, 0), y <= 4 ? sharpened.at(x, y, 0) : in.at(x, y, 0)) << x << "," << y;
}

TEST_F(SimpleFilters, AboutBoxes) {
  struct Case {
    const char* plugin;
    const char* caption;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"fxkeen.eff", "About Sharpen", "Sharpen - Version 1.0"},
      {"fxsoft.eff", "About Average", "Average- Version 1.0"},
      {"fxdots.eff", "About Halftone", "Dither- Version 1.0"},
      {"fxinv.eff", "About Negative", "Negative- Version 1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    std::string caption;
    bool text = false, icon = false, pressed = false;
    // The About call returns only once its box is closed, so the box has to be inspected and
    // dismissed from this hook.
    kv::test::SetModalHook([&](HWND dialog) {
      // The hook can be called again before the box is gone; the flag keeps it from posting a
      // second OK.
      if (pressed) return;
      char title[64] = {};
      GetWindowText(dialog, title, sizeof title);
      caption = title;
      text = kv::test::FindWindowByText(c.text, dialog) != nullptr;
      HWND picture = kv::test::FindWindowByClass("static", dialog);
      // The low bits of a static control's style hold its kind, so the other style flags are
      // masked off.
      icon = picture && (GetWindowLong(picture, GWL_STYLE) & 0x0F) == SS_ICON;
      pressed = true;
      // Posting lets the hook return first; the dialog's own message loop then handles the button.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The call answers success once the box is closed; the library stays loaded until freed.
    EXPECT_TRUE(ZUNOTOOL_DOPLUGINABOUT(tool, c.plugin));
    // The hook refers to this iteration's local variables and must be gone before they are.
    kv::test::SetModalHook(nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(caption, c.caption);
    EXPECT_TRUE(text);
    EXPECT_TRUE(icon);
    EXPECT_NE(GetModuleHandle(c.plugin), nullptr);
    ZUNOTOOL_FREEPLUGIN(tool);
    EXPECT_EQ(GetModuleHandle(c.plugin), nullptr);
  }
}

TEST_F(SimpleFilters, ARowBufferThatCannotBeHad) {
  kv::test::ScopedAllocPolicy policy;
  // The host's two band buffers, the plug-in's data and parameters handles (two blocks each) and
  // its first row buffer succeed; the second row buffer fails.
  const Pixels in = noise(5, 5, 2);
  int result = 0;
  // Apply isn't used because the failure count has to start after the image's own block is
  // allocated.
  HGLOBAL dib = MakeDib(in);
  // 2 band buffers + 2 * 2 handle blocks + 1 row buffer = 7 successes. A change in how the host or
  // the plug-in allocates shifts which request fails, and this number must follow.
  kv::test::FailGlobalAllocAfter(7);
  ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, dib));
  result = ZUNOTOOL_NEWPLUGIN(tool, "fxkeen.eff");
  kv::test::FailGlobalAllocAfter(-1);
  EXPECT_EQ(result, ZUNOT_RUN_FAILED);
  // The buffers are requested before a row is written, so failure leaves the image whole.
  EXPECT_EQ(ReadDib(dib), in);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Cannot allocate memory for processing");
  // The caption ends in .dll although the library was loaded as fxkeen.eff.
  EXPECT_EQ(boxes.Boxes()[0].caption, "fxkeen.dll");
  FreeDib(dib);
}

}  // namespace
