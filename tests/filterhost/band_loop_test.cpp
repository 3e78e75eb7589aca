// The filter run: the selector sequence, the band loop over the image, the abort and progress
// callbacks, exceptions out of a plug-in, and plug-ins that ask for what the image does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "filterhost/FotoHandle.h"
#include "filterhost/zunot.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/memory_seam.h"
#include "platform/testsupport/user_seam.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;

// A plug-in that asks for `bands` in turn (start sets the first, each continue the next, the last
// continue empties both rectangles), keeps what it found in inData and outData, and inverts
// outData before it answers.
struct BandPlayer {
  struct Band {
    Rect in;
    Rect out;
  };
  std::vector<Band> bands;
  // Copies, one entry for each continue, taken before outData is inverted; they stay valid after
  // the host has freed its buffers.
  std::vector<std::vector<uint8_t>> seenIn, seenOut;
  std::vector<const void*> buffers;  // every inData and outData it was given
  // The index of the band that setNext hands out. While a continue runs it is one ahead of the
  // band being served, since setNext has already counted it.
  size_t next = 0;
  int failContinueAt = -1;  // the band whose continue fails
  std::function<void(FilterRecord*)> duringContinue;

  // Start announces the first band. Each continue then records its buffers, inverts the output,
  // runs the test's hook and announces the following band, which is how the host learns whether to
  // call again. Other selectors change nothing and succeed.
  int16_t operator()(const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) {
    *result = 0;
    if (selector == filterSelectorStart) {
      setNext(r);
    } else if (selector == filterSelectorContinue) {
      const size_t band = next - 1;
      const size_t rowBytes = static_cast<size_t>(r->inRowBytes);
      const Band& b = bands[band];
      // A rectangle whose bottom is not below its top counts as no rows, so that an empty input or
      // output gives an empty copy and no inversion.
      const auto rows = [](const Rect& x) { return x.bottom > x.top ? static_cast<size_t>(x.bottom - x.top) : 0; };
      const auto* in = static_cast<const uint8_t*>(r->inData);
      auto* out = static_cast<uint8_t*>(r->outData);
      buffers.push_back(in);
      buffers.push_back(out);
      seenIn.emplace_back(in, in + rows(b.in) * rowBytes);
      seenOut.emplace_back(out, out + rows(b.out) * rowBytes);
      // Whole rows are inverted, whatever left and right say: a band of 3 rows of 6 pixels changes
      // 3 * 18 = 54 bytes.
      for (size_t i = 0; i < rows(b.out) * rowBytes; ++i) out[i] = static_cast<uint8_t>(255 - out[i]);
      if (duringContinue) duringContinue(r);
      setNext(r);
      // Set after the inversion and after the next band is announced, so the host has changed
      // output in hand and more work pending when it learns of the failure.
      if (static_cast<int>(band) == failContinueAt) *result = 1;
    }
    return *result;
  }

  // Past the last band both rectangles become all zeros, which tells the host that nothing is
  // pending. With one band, start hands out band 0 and the first continue already empties them.
  void setNext(FilterRecord* r) {
    if (next < bands.size()) {
      r->inRect = bands[next].in;
      r->outRect = bands[next].out;
    } else {
      r->inRect = Rect{0, 0, 0, 0};
      r->outRect = Rect{0, 0, 0, 0};
    }
    ++next;
  }
};

// The rows from top up to but not including bottom, unpadded, as the plug-in sees them in its
// buffers. Equal bounds give an empty vector.
std::vector<uint8_t> imageRows(const Pixels& p, int top, int bottom) {
  std::vector<uint8_t> out;
  for (int y = top; y < bottom; ++y)
    out.insert(out.end(), p.bytes.begin() + static_cast<ptrdiff_t>(y) * p.width * 3,
               p.bytes.begin() + static_cast<ptrdiff_t>(y + 1) * p.width * 3);
  return out;
}

// Takes the edges in the record's order, top and left before bottom and right, and narrows them to
// 16 bits in one place.
Rect band(int top, int left, int bottom, int right) {
  return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
              static_cast<int16_t>(right)};
}

class FilterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kv::AllowModuleFolder(FixtureFolder()));
    kv::test::RegisterRecorderClass();
    // System commands are only recorded, so that a close command leaves the window standing.
    window = kv::test::CreateRecorder(&log, "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, 0, 0,
                                      [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                        if (m == WM_SYSCOMMAND) return 0;
                                        return std::nullopt;
                                      });
    // A pump that translates key presses adds character messages of its own; left in the log they
    // would upset the exact comparison in the abort test.
    log.Ignore(WM_CHAR);
    log.Ignore(WM_SYSCHAR);
    tool = ZUNOTOOL_NEW(window);
    ASSERT_NE(tool, nullptr);
    ClearCalls();
    SetScript(nullptr);
  }
  // The script is shared by the whole program and often refers to locals of the test that set it,
  // so it must not outlive the test. The tool goes before the image that it was given.
  void TearDown() override {
    ZUNOTOOL_DELETE(tool);
    SetScript(nullptr);
    if (image) FreeDib(image);
  }

  // Sets the image and runs alpha.eff by path.
  int Run(const Pixels& pixels, BOOL showDialog = FALSE) {
    // A test may run several images in turn. The member keeps the latest handle, so that the test
    // can read the result back and TearDown can free it.
    if (image) FreeDib(image);
    image = MakeDib(pixels);
    EXPECT_TRUE(ZUNOTOOL_SETIMAGE(tool, image));
    EXPECT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, alpha.c_str()));
    // Cleared after the plug-in is loaded, so that Selectors lists what the run itself called.
    ClearCalls();
    return ZUNOTOOL_DOPLUGIN(tool, showDialog);
  }

  // Keeps the part of each logged call after its first space, here the selector's number. A text
  // without a space would stay whole, because npos + 1 is 0.
  std::vector<std::string> Selectors() const {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) out.push_back(c.substr(c.find(' ') + 1));
    return out;
  }

  kv::test::MessageLog log;  // outlives the windows that record into it
  kv::test::ScopedWindowManager windows;
  MessageBoxRecorder boxes;
  HWND window = nullptr;
  LPMPITOOL tool = nullptr;
  HGLOBAL image = nullptr;
  const std::string alpha = FixtureFolder() + "/alpha.eff";
};

// The numbers are 1 parameters, 2 prepare, 3 start, 4 continue and 5 finish. A failure up to and
// including start ends the run at once; after a successful start finish is called even when a
// continue fails.
TEST_F(FilterRun, SelectorSequences) {
  struct Case {
    const char* name;
    BOOL showDialog;
    int failing;  // the selector whose result word is 1, -1 for none
    bool emptyAtStart;
    std::vector<std::string> selectors;
    int result;
  };
  const std::vector<Case> cases = {
      {"plain run", FALSE, -1, false, {"2", "3", "4", "5"}, ZUNOT_RUN_DONE},
      {"with the dialog", TRUE, -1, false, {"1", "2", "3", "4", "5"}, ZUNOT_RUN_DONE},
      {"parameters fail", TRUE, 1, false, {"1"}, ZUNOT_RUN_FAILED},
      {"prepare fails", TRUE, 2, false, {"1", "2"}, ZUNOT_RUN_FAILED},
      {"start fails", FALSE, 3, false, {"2", "3"}, ZUNOT_RUN_FAILED},
      {"continue fails", FALSE, 4, false, {"2", "3", "4", "5"}, ZUNOT_RUN_FAILED},
      {"finish's result is not used", FALSE, 5, false, {"2", "3", "4", "5"}, ZUNOT_RUN_DONE},
      {"nothing pending after start", FALSE, -1, true, {"2", "3", "5"}, ZUNOT_RUN_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
      *result = selector == c.failing ? 1 : 0;
      // One band at start and empty rectangles at continue make exactly one continue. Without the
      // second step the same band would stay pending and the loop would not end.
      if (selector == filterSelectorStart)
        r->inRect = r->outRect = c.emptyAtStart ? band(0, 0, 0, 0) : band(0, 0, 1, 4);
      if (selector == filterSelectorContinue) r->inRect = r->outRect = band(0, 0, 0, 0);
      return *result;
    });
    EXPECT_EQ(Run(Pattern(4, 2), c.showDialog), c.result);
    EXPECT_EQ(Selectors(), c.selectors);
  }
  EXPECT_TRUE(boxes.Boxes().empty());  // a plug-in reports its own errors
}

TEST_F(FilterRun, TheRecordAsTheHostFillsIt) {
  FilterRecord seen{};
  WORD hostWord = 0;
  SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorPrepare) {
      // Copied during prepare, so the checks below hold for what is filled in before start. The
      // host's word is read here as well, while the pointer to it is still good.
      seen = *r;
      hostWord = *static_cast<const WORD*>(r->platformData);
    }
    return 0;
  });
  ASSERT_EQ(Run(Pattern(7, 5)), ZUNOT_RUN_DONE);
  EXPECT_EQ(seen.serialNumber, 0);
  EXPECT_EQ(seen.abortProc, &ABORTPROC);
  EXPECT_EQ(seen.progressProc, &MYPROGRESSPROC);
  EXPECT_EQ(seen.parameters, nullptr);
  // v counts rows and h columns, so the 7 x 5 pattern has v 5 and h 7; unequal sides would show
  // the two being swapped.
  EXPECT_EQ(seen.imageSize.v, 5);
  EXPECT_EQ(seen.imageSize.h, 7);
  EXPECT_EQ(seen.planes, 3);
  EXPECT_EQ(
      std::vector<int>({seen.filterRect.top, seen.filterRect.left, seen.filterRect.bottom, seen.filterRect.right}),
      std::vector<int>({0, 0, 5, 7}));
  EXPECT_EQ(seen.maxSpace, 0x7FFFFFFF);
  EXPECT_EQ(seen.bufferSpace, 0);
  EXPECT_EQ(seen.inHiPlane, 2);
  EXPECT_EQ(seen.outHiPlane, 2);
  // Buffer rows are packed: 7 pixels of 3 bytes are 21, where a row of the DIB itself takes 24.
  EXPECT_EQ(seen.inRowBytes, 21);
  EXPECT_EQ(seen.outRowBytes, 21);
  EXPECT_EQ(seen.maskRowBytes, 21);
  EXPECT_NE(seen.inData, nullptr);
  EXPECT_NE(seen.outData, nullptr);
  EXPECT_EQ(seen.autoMask, 1);
  EXPECT_EQ(seen.haveMask, 0);
  EXPECT_EQ(seen.maskRect.bottom, 5);
  EXPECT_EQ(seen.maskRect.right, 7);
  EXPECT_EQ(std::vector<int>(seen.backColor.c, seen.backColor.c + 3), std::vector<int>({128, 128, 128}));
  EXPECT_EQ(std::vector<int>(seen.foreColor.c, seen.foreColor.c + 3), std::vector<int>({255, 255, 255}));
  EXPECT_EQ(seen.imageMode, plugInModeRGBColor);
  EXPECT_EQ(seen.imageHRes, 0x00480000);
  EXPECT_EQ(seen.imageVRes, 0x00480000);
  EXPECT_EQ(hostWord, HandleToWord(window));
  for (int i = 0; i < 21; ++i) EXPECT_EQ(seen.reserved[i], 0) << i;
}

TEST_F(FilterRun, BandsMoveWholeRowsTopRowFirst) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<BandPlayer::Band> bands;
  };
  // The cases also fix when a run goes on: an empty input with a live output is still pending, and
  // so is a rectangle at row 5 with equal top and bottom, unlike one that is all zeros.
  const std::vector<Case> cases = {
      {"four rows at once", 10, 4, {{band(0, 0, 4, 10), band(0, 0, 4, 10)}}},
      {"one row at a time, padded rows",
       7,
       5,
       {{band(0, 0, 1, 7), band(0, 0, 1, 7)},
        {band(1, 0, 2, 7), band(1, 0, 2, 7)},
        {band(2, 0, 3, 7), band(2, 0, 3, 7)},
        {band(3, 0, 4, 7), band(3, 0, 4, 7)},
        {band(4, 0, 5, 7), band(4, 0, 5, 7)}}},
      {"bands that grow and shrink",
       5,
       6,
       {{band(0, 0, 2, 5), band(0, 0, 2, 5)},
        {band(2, 0, 5, 5), band(2, 0, 5, 5)},
        {band(5, 0, 6, 5), band(5, 0, 6, 5)}}},
      {"input and output apart", 4, 3, {{band(1, 0, 2, 4), band(0, 0, 3, 4)}, {band(0, 0, 0, 0), band(2, 0, 3, 4)}}},
      {"left and right are not used", 6, 3, {{band(0, 2, 3, 3), band(1, 5, 2, 1)}}},
      {"top equal to bottom stays pending",
       10,
       6,
       {{band(5, 0, 5, 10), band(5, 0, 5, 10)}, {band(5, 0, 6, 10), band(5, 0, 6, 10)}}},
      {"a one-pixel image", 1, 1, {{band(0, 0, 1, 1), band(0, 0, 1, 1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandPlayer player;
    player.bands = c.bands;
    // Passed by reference, because the vectors checked below belong to this player; a copy held by
    // the script would fill its own.
    SetScript(std::ref(player));
    const Pixels before = Pattern(c.width, c.height);
    ASSERT_EQ(Run(before), ZUNOT_RUN_DONE);

    // What the plug-in saw, and what the image became: each output band inverted in turn.
    Pixels expected = before;
    ASSERT_EQ(player.seenIn.size(), c.bands.size());
    // The model is brought forward band by band, so each comparison uses the image as the earlier
    // bands left it. In "input and output apart" the first band inverts rows 0 to 2 and the second
    // inverts row 2 again, so that row ends with its original values.
    for (size_t i = 0; i < c.bands.size(); ++i) {
      const BandPlayer::Band& b = c.bands[i];
      EXPECT_EQ(player.seenIn[i], imageRows(expected, b.in.top, std::max(b.in.top, b.in.bottom))) << "band " << i;
      EXPECT_EQ(player.seenOut[i], imageRows(expected, b.out.top, std::max(b.out.top, b.out.bottom))) << "band " << i;
      for (int y = b.out.top; y < b.out.bottom; ++y)
        for (int x = 0; x < c.width; ++x)
          for (int ch = 0; ch < 3; ++ch) expected.at(x, y, ch) = static_cast<uint8_t>(255 - expected.at(x, y, ch));
    }
    EXPECT_EQ(ReadDib(image), expected);
    // The pixel comparison leaves out the bytes that fill up a DIB row, so these are checked
    // apart: a row of 7 pixels has three of them, which copying packed rows must not touch.
    EXPECT_TRUE(PaddingIntact(image));
    // The band buffers are gone with the run.
    for (const void* p : player.buffers) EXPECT_EQ(GlobalHandle(p), nullptr);
  }
}

// Five bands of one row each, with the failure at index 2: rows 0 to 2 come back inverted, rows 3
// and 4 keep their values, and the log shows three continues before finish.
TEST_F(FilterRun, AFailedContinueStillHasItsBandWrittenBack) {
  BandPlayer player;
  for (int y = 0; y < 5; ++y) player.bands.push_back({band(y, 0, y + 1, 3), band(y, 0, y + 1, 3)});
  player.failContinueAt = 2;
  SetScript(std::ref(player));
  const Pixels before = Pattern(3, 5);
  EXPECT_EQ(Run(before), ZUNOT_RUN_FAILED);
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"2", "3", "4", "4", "4", "5"}));
  const Pixels after = ReadDib(image);
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(after.at(1, y, 1), y <= 2 ? 255 - before.at(1, y, 1) : before.at(1, y, 1)) << "row " << y;
}

TEST_F(FilterRun, AbortFromThePump) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    int result;
  };
  // The low four bits of a system command's wParam are for the system's own use, so SC_CLOSE with
  // 0x2 added must still count as a close.
  const std::vector<Case> cases = {
      {"Escape", WM_KEYDOWN, VK_ESCAPE, ZUNOT_RUN_ABORTED},
      {"a close command", WM_SYSCOMMAND, SC_CLOSE | 0x2, ZUNOT_RUN_ABORTED},
      {"another key", WM_KEYDOWN, 'A', ZUNOT_RUN_DONE},
      {"another command", WM_SYSCOMMAND, 0xF020, ZUNOT_RUN_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandPlayer player;
    player.bands = {{band(0, 0, 1, 2), band(0, 0, 1, 2)}};
    // Neither of the two possible answers, so a callback that was not reached fails the check.
    Boolean answered = 9;
    player.duringContinue = [&](FilterRecord* r) {
      // Both messages are queued before the plug-in asks, so that one call has to pump them. The
      // second shows that pumping does not stop at the message that sets the flag.
      PostMessage(window, c.message, c.wParam, 0);
      PostMessage(window, WM_USER + 5, 7, 8);
      answered = r->abortProc();
    };
    SetScript(std::ref(player));
    log.Clear();
    // The plug-in goes on to finish normally; the flag still decides the result.
    EXPECT_EQ(Run(Pattern(2, 1)), c.result);
    EXPECT_EQ(answered, c.result == ZUNOT_RUN_ABORTED ? 1 : 0);
    // Every message was dispatched, the ones that set the flag too.
    EXPECT_EQ(log.Compare({{c.message, kv::test::kWParam, c.wParam},
                           {WM_USER + 5, kv::test::kWParam | kv::test::kLParam, 7, 8}}),
              "");
  }
  // The flag is cleared by the next run.
  SetScript(nullptr);
  // Follows directly on cases that left the flag either way, with no message posted, so an old
  // abort would show here.
  EXPECT_EQ(Run(Pattern(2, 1)), ZUNOT_RUN_DONE);
}

TEST_F(FilterRun, AbortExportFromADispatchedMessage) {
  // Takes the place of the fixture's handler, so it has to hold back system commands itself.
  kv::test::SetRecorderHandler(window, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 9) ZUNOTOOL_ABORT(tool);
    if (m == WM_SYSCOMMAND) return 0;
    return std::nullopt;
  });
  BandPlayer player;
  player.bands = {{band(0, 0, 1, 2), band(0, 0, 1, 2)}, {band(1, 0, 2, 2), band(1, 0, 2, 2)}};
  std::vector<Boolean> answers;
  player.duringContinue = [&](FilterRecord* r) {
    // Posted in the first band alone. The first call dispatches it, which sets the flag through
    // the export before the call answers; the second call finds the flag set. Two answers also
    // show that the abort leaves the second band its continue.
    if (answers.empty()) PostMessage(window, WM_USER + 9, 0, 0);
    answers.push_back(r->abortProc());
  };
  SetScript(std::ref(player));
  EXPECT_EQ(Run(Pattern(2, 2)), ZUNOT_RUN_ABORTED);
  EXPECT_EQ(answers, (std::vector<Boolean>{1, 1}));  // once set, the flag answers without pumping
}

TEST_F(FilterRun, ProgressGoesToTheHostWindow) {
  SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    if (selector == filterSelectorStart) {
      // Percentages are done * 100 / total, cut toward zero: 50 of 200 gives 25, 2 of 3 gives 66,
      // -1 of 4 gives -25. A total of 0 counts as 100 instead of being divided by. INT32_MIN * 100
      // wraps to 0, so the last pair gives 0 and avoids the overflowing division by -1.
      for (auto [done, total] : std::vector<std::pair<int32_t, int32_t>>{
               {50, 200}, {1, 0}, {0, 7}, {2, 3}, {-1, 4}, {30000000, 30000000}, {INT32_MIN, -1}})
        r->progressProc(done, total);
    }
    return 0;
  });
  log.Clear();
  ASSERT_EQ(Run(Pattern(1, 1)), ZUNOT_RUN_DONE);
  // (30000000 * 100) wraps in 32 bits: the quotient of the wrapped product, as the host computes.
  const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(30000000) * 100u) / 30000000;
  // The wrapped product is 3000000000 - 4294967296 = -1294967296, and dividing it by 30000000
  // gives -43.
  std::vector<kv::test::ExpectedMessage> expected;
  // lParam carries the low 16 bits of the percentage without its sign: -25 arrives as 65511.
  for (int32_t percent : std::vector<int32_t>{25, 100, 0, 66, -25, wrapped, 0})
    expected.push_back({WM_FILTERPROGRESS, kv::test::kWParam | kv::test::kLParam, 1,
                        static_cast<LPARAM>(static_cast<uint16_t>(percent))});
  EXPECT_EQ(log.Compare(expected), "");
}

TEST_F(FilterRun, AnExceptionOutOfThePlugInFailsTheRunAndFreesIt) {
  for (int16_t thrown : {int16_t{98}, int16_t{99}}) {
    SCOPED_TRACE(thrown);
    SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
      *result = 0;
      if (selector == filterSelectorStart) r->inRect = r->outRect = band(0, 0, 1, 1);
      // The result word stays 0, so the failed run must come from the answer 98 or 99 and not from
      // an ordinary error report.
      return selector == filterSelectorContinue ? thrown : 0;
    });
    EXPECT_EQ(Run(Pattern(1, 1)), ZUNOT_RUN_FAILED);
    EXPECT_EQ(Selectors(), (std::vector<std::string>{"2", "3", "4"}));  // no finish to a broken plug-in
    // No handle by that name means that the module was unloaded although finish was not called.
    EXPECT_EQ(GetModuleHandle("alpha.eff"), nullptr);
  }
  // The About call leaves its module loaded, unless the plug-in threw.
  SetScript(nullptr);
  EXPECT_TRUE(ZUNOTOOL_DOPLUGINABOUT(tool, alpha.c_str()));
  EXPECT_NE(GetModuleHandle("alpha.eff"), nullptr);
  // Here the exception starts in the test program's script and passes through the plug-in's entry
  // on its way to the host.
  SetScript([](const std::string&, int16_t, FilterRecord*, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    throw std::runtime_error("from the test program");
  });
  EXPECT_FALSE(ZUNOTOOL_DOPLUGINABOUT(tool, alpha.c_str()));
  EXPECT_EQ(GetModuleHandle("alpha.eff"), nullptr);
}

TEST_F(FilterRun, RectanglesOutsideTheImageStopTheRun) {
  struct Case {
    const char* name;
    Rect in, out;
  };
  // The image has 4 columns and 3 rows, so 0 to 3 are the usable bounds: rows 2 to 4 reach one row
  // too far. The last case spans 32767 + 32768 = 65535 rows, more than 16 bits with a sign can
  // hold. In each case one rectangle is valid, so both have to be checked.
  const std::vector<Case> cases = {
      {"input above the image", band(-1, 0, 1, 4), band(0, 0, 1, 4)},
      {"input below the image", band(2, 0, 4, 4), band(0, 0, 1, 4)},
      {"output below the image", band(0, 0, 1, 4), band(3, 0, 4, 4)},
      {"a huge input band", band(0, 0, 32767, 4), band(0, 0, 1, 4)},
      {"a huge output band", band(0, 0, 1, 4), band(-32768, 0, 32767, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const void*> buffers;
    SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
      *result = 0;
      // Gathered at each selector, finish included, so that buffers exchanged during the run are
      // also looked up after it.
      buffers.push_back(r->inData);
      buffers.push_back(r->outData);
      if (selector == filterSelectorStart) {
        r->inRect = c.in;
        r->outRect = c.out;
      }
      return 0;
    });
    const Pixels before = Pattern(4, 3);
    EXPECT_EQ(Run(before), ZUNOT_RUN_FAILED);
    EXPECT_EQ(Selectors(), (std::vector<std::string>{"2", "3", "5"}));  // no continue, but finish
    // The image stays as it was even where the output rectangle alone would have been acceptable.
    EXPECT_EQ(ReadDib(image), before);
    EXPECT_TRUE(PaddingIntact(image));
    for (const void* p : buffers) EXPECT_EQ(GlobalHandle(p), nullptr);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FilterRun, BandBuffersThatCannotBeHad) {
  kv::test::ScopedAllocPolicy policy;
  // A band as tall as the image, beyond what memory allows: "Out of memory", then finish.
  SetScript([&](const std::string&, int16_t selector, FilterRecord* r, intptr_t*, int16_t* result) -> int16_t {
    *result = 0;
    // 400 rows of 300 pixels need 400 * 900 = 360000 bytes, above the cap of 100000. Prepare and
    // start are still reached, so the failure falls on the larger buffer asked for afterwards.
    if (selector == filterSelectorStart) r->inRect = r->outRect = band(0, 0, 400, 300);
    return 0;
  });
  // Done by hand instead of through Run, since the image is itself larger than the cap and has to
  // exist before the cap is set.
  image = MakeDib(Pattern(300, 400));
  ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, image));
  ASSERT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, alpha.c_str()));
  ClearCalls();
  kv::test::SetGlobalAllocCap(100000);
  EXPECT_EQ(ZUNOTOOL_DOPLUGIN(tool, FALSE), ZUNOT_RUN_FAILED);
  EXPECT_EQ(Selectors(), (std::vector<std::string>{"2", "3", "5"}));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Out of memory"}));
  EXPECT_EQ(boxes.Boxes()[0].caption, "zunot.dll");
  kv::test::SetGlobalAllocCap(0);

  // The first or the second band buffer cannot be allocated: nothing is called.
  for (int succeeding : {0, 1}) {
    SCOPED_TRACE(succeeding);
    boxes.Clear();
    ASSERT_TRUE(ZUNOTOOL_LOADPLUGIN(tool, alpha.c_str()));
    ClearCalls();
    // 0 makes the first allocation fail and 1 lets one through. It is set after loading, so that
    // the count starts with the run, and lifted before the checks.
    kv::test::FailGlobalAllocAfter(succeeding);
    EXPECT_EQ(ZUNOTOOL_DOPLUGIN(tool, FALSE), ZUNOT_RUN_FAILED);
    kv::test::FailGlobalAllocAfter(-1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Out of memory"}));
  }
}

// A module that loads but lacks the entry gives the same message from a run and from About. The
// boxes are cleared in between so that the second check sees its own message alone.
TEST_F(FilterRun, APlugInWithoutItsEntryPoint) {
  image = MakeDib(Pattern(2, 2));
  ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, image));
  EXPECT_EQ(ZUNOTOOL_NEWPLUGIN(tool, (FixtureFolder() + "/noentry.eff").c_str()), ZUNOT_RUN_FAILED);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Bad Plug-in address"}));
  boxes.Clear();
  EXPECT_FALSE(ZUNOTOOL_DOPLUGINABOUT(tool, (FixtureFolder() + "/noentry.eff").c_str()));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Bad Plug-in address"}));
}

}  // namespace
