// The change-colour plug-in run through the filter host on a small 24-bit DIB, its dialog answered
// by a modal script.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/testsupport/input_seam.h"
#include "tests/filters/filter_host_fixture.h"

namespace {

using namespace filtertest;

constexpr const char* kCaption = "Effect Settings - Change Color";

bool IsTintDialog(HWND dlg) { return HasCaption(dlg, kCaption); }

void SelectNewColor(HWND dlg, int list, int index) {
  HWND box = GetDlgItem(dlg, list);
  SendMessage(box, CB_SETCURSEL, index, 0);
  SendMessage(dlg, WM_COMMAND, list, MAKELONG(CtlWord(box), CBN_SELCHANGE));
}

class FxtintHostTest : public FilterHostTest {
 protected:
  FxtintHostTest() : FilterHostTest("fxtint.eff") {}

  // Every pixel as the source, except those given.
  void ExpectImage(const std::vector<std::pair<POINT, Rgb>>& changed) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Rgb want = Source(x, y);
        for (const auto& [pt, c] : changed)
          if (pt.x == x && pt.y == y) want = c;
        EXPECT_EQ(Pixel(dib_, x, y), want) << "pixel " << x << "," << y;
      }
  }
};

TEST_F(FxtintHostTest, TheDefaultPairsChangeNothing) {
  ASSERT_TRUE(tool_);
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  ExpectImage({});
}

// Both pairs pick the same image colour by mouse and map it to white and to green: the run takes
// the first pair, and so does the preview. A later run without the dialog keeps the pairs.
TEST_F(FxtintHostTest, PickedColoursReplacedAndPreviewMatchesTheRun) {
  std::vector<COLORREF> preview;
  HWND image = nullptr;
  kv::test::ModalScript script({
      [&](HWND dlg) {
        if (!IsTintDialog(dlg)) return false;
        image = GetDlgItem(dlg, 1100);
        Command(dlg, 1003);  // Pick Color, swatch 1004 selected at first
        kv::test::Click(kv::test::ScreenPoint(image, 2, 0));
        return true;
      },
      [&](HWND dlg) {
        // Once the first pick is in, the second swatch takes over the selection.
        kv::test::PumpMessages();
        kv::test::ClickDlgItem(dlg, 1005);
        return true;
      },
      [&](HWND) {
        kv::test::PumpMessages();
        kv::test::Click(kv::test::ScreenPoint(image, 2, 0));
        return true;
      },
      [&](HWND dlg) {
        kv::test::PumpMessages();
        HWND list = GetDlgItem(dlg, 1007);
        EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 28);
        EXPECT_EQ(static_cast<COLORREF>(SendMessage(list, CB_GETITEMDATA, 16, 0)), RGB(255, 251, 240));
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 4);                    // the default red
        EXPECT_EQ(SendMessage(GetDlgItem(dlg, 1009), CB_GETCURSEL, 0, 0), 12);  // blue
        // Both picks reached their swatches; the third keeps its blue.
        const COLORREF want[3] = {RGB(250, 5, 128), RGB(250, 5, 128), RGB(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
          HWND swatch = GetDlgItem(dlg, 1004 + i);
          UpdateWindow(swatch);
          RECT r;
          GetClientRect(swatch, &r);
          HDC dc = GetDC(swatch);
          EXPECT_EQ(GetPixel(dc, r.right / 2, r.bottom / 2), want[i]) << "swatch " << i;
          ReleaseDC(swatch, dc);
        }
        SelectNewColor(dlg, 1007, 1);  // white
        SelectNewColor(dlg, 1008, 8);  // green
        Command(dlg, 1002);
        HWND result = GetDlgItem(dlg, 1101);
        HDC dc = GetDC(result);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) preview.push_back(GetPixel(dc, x, y));
        ReleaseDC(result, dc);
        Command(dlg, IDOK);
        return true;
      },
  });
  ASSERT_EQ(Run(true), ZUNOT_RUN_DONE);
  EXPECT_TRUE(script.Done());
  ExpectImage({{POINT{2, 0}, Rgb{255, 255, 255}}});
  ASSERT_EQ(preview.size(), static_cast<size_t>(kW * kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb p = Pixel(dib_, x, y);
      EXPECT_EQ(preview[y * kW + x], RGB(p.r, p.g, p.b)) << x << "," << y;
    }
  ResetImage();
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  ExpectImage({{POINT{2, 0}, Rgb{255, 255, 255}}});
}

TEST_F(FxtintHostTest, CancelFailsAndLeavesTheImage) {
  kv::test::ModalScript script({[&](HWND dlg) {
    if (!IsTintDialog(dlg)) return false;
    SelectNewColor(dlg, 1009, 0);  // blue to black
    Command(dlg, IDCANCEL);
    return true;
  }});
  EXPECT_NE(Run(true), ZUNOT_RUN_DONE);
  EXPECT_TRUE(script.Done());
  ExpectImage({});
}

TEST_F(FxtintHostTest, TheDialogShowsTheLibraryIcon) { ExpectDialogIcon(kCaption, "fxtint.eff"); }

// Over the image view the arrow shows until picking starts; then the library's pick cursor 104 is
// in force, through moves and the press that picks, until Preview ends picking.
TEST_F(FxtintHostTest, ThePickCursorIsInForceWhilePicking) {
  struct Seen {
    const char* when;
    HCURSOR cursor;
  };
  std::vector<Seen> seen;
  HCURSOR pick = nullptr;
  kv::test::ModalScript script({[&](HWND dlg) {
    if (!IsTintDialog(dlg)) return false;
    HWND image = GetDlgItem(dlg, 1100);
    HINSTANCE inst = GetModuleHandle("fxtint.eff");
    pick = LoadCursor(inst, MAKEINTRESOURCE(104));
    const auto source = kv::test::CursorResourceOf(pick);
    EXPECT_TRUE(source && !source->icon && source->instance == inst && source->name == "#104");
    const auto picture = kv::test::CursorImageOf(pick);
    EXPECT_TRUE(picture && picture->hotSpot.x == 15 && picture->hotSpot.y == 15);
    auto moveTo = [&](int x, int y, const char* when) {
      kv::test::MouseMove(kv::test::ScreenPoint(image, x, y));
      kv::test::PumpMessages();
      seen.push_back({when, GetCursor()});
    };
    moveTo(1, 1, "before picking");
    Command(dlg, 1003);
    moveTo(2, 1, "picking");
    kv::test::Click(kv::test::ScreenPoint(image, 2, 1));
    kv::test::PumpMessages();
    seen.push_back({"after the pick", GetCursor()});
    moveTo(3, 2, "still picking");
    Command(dlg, 1002);
    moveTo(1, 2, "after Preview");
    Command(dlg, IDCANCEL);
    return true;
  }});
  Run(true);
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(pick);
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR want[] = {arrow, pick, pick, pick, arrow};
  ASSERT_EQ(seen.size(), std::size(want));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].cursor, want[i]) << seen[i].when;
}

}  // namespace
