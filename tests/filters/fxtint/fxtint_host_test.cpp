// The change-colour plug-in run through the filter host on a small 24-bit DIB, its dialog answered
// by a modal script.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

namespace {

constexpr int kW = 4, kH = 3;
constexpr const char* kCaption = "Effect Settings - Change Color";

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Image pixel (x, y), top row first: values that reach both ends under +-.
Rgb Source(int x, int y) {
  static const Rgb kPixels[kH][kW] = {{{0, 0, 0}, {255, 255, 255}, {250, 5, 128}, {1, 254, 100}},
                                      {{10, 20, 30}, {245, 246, 247}, {128, 128, 128}, {3, 2, 1}},
                                      {{200, 100, 50}, {50, 100, 200}, {255, 0, 255}, {0, 255, 0}}};
  return kPixels[y][x];
}

int Stride() { return (kW * 24 + 31) / 32 * 4; }

// The DIB as the program hands it to the host: red, green and blue in bytes 0, 1 and 2.
HGLOBAL MakeDib() {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + Stride() * kH);
  auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = kW;
  bih->biHeight = kH;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biSizeImage = Stride() * kH;
  auto* bits = reinterpret_cast<uint8_t*>(bih + 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = bits + (kH - 1 - y) * Stride() + x * 3;
      const Rgb s = Source(x, y);
      p[0] = s.r, p[1] = s.g, p[2] = s.b;
    }
  GlobalUnlock(h);
  return h;
}

Rgb Pixel(HGLOBAL h, int x, int y) {
  auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  const uint8_t* p = reinterpret_cast<uint8_t*>(bih + 1) + (kH - 1 - y) * Stride() + x * 3;
  const Rgb v{p[0], p[1], p[2]};
  GlobalUnlock(h);
  return v;
}

WPARAM CtlWord(HWND h) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(h)); }

bool IsTintDialog(HWND dlg) {
  char text[64] = {};
  GetWindowText(dlg, text, sizeof text);
  return std::string(text) == kCaption;
}

void Command(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(CtlWord(GetDlgItem(dlg, id)), BN_CLICKED)); }

void SelectNewColor(HWND dlg, int list, int index) {
  HWND box = GetDlgItem(dlg, list);
  SendMessage(box, CB_SETCURSEL, index, 0);
  SendMessage(dlg, WM_COMMAND, list, MAKELONG(CtlWord(box), CBN_SELCHANGE));
}

class FxtintHostTest : public ::testing::Test {
 protected:
  FxtintHostTest() {
    boxes_.AnswerOthers(IDOK);
    host_ = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    tool_ = ZUNOTOOL_NEW(host_);
    dib_ = MakeDib();
    const std::string dir = kv::test::RealProgramDirectory();
    if (tool_ && ZUNOTOOL_SCANPLUGIN(tool_, dir.c_str(), "*.eff", "_8BFM")) {
      char path[4096];
      for (UINT id = ID_PLUGIN_FIRST; id < ID_PLUGIN_LIMIT && !id_; ++id)
        if (ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool_, id, path) && std::string(path).ends_with("/fxtint.eff")) id_ = id;
    }
  }
  ~FxtintHostTest() override {
    if (tool_) ZUNOTOOL_DELETE(tool_);
    GlobalFree(dib_);
  }

  int Run(bool dialog) {
    if (!id_ || !ZUNOTOOL_SETIMAGE(tool_, dib_)) return -1;
    return ZUNOTOOL_ONPLUGIN(tool_, id_, dialog ? TRUE : FALSE);
  }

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

  kv::test::ScopedWindowManager wm_;
  kv::test::MessageBoxScript boxes_;
  HWND host_ = nullptr;
  LPMPITOOL tool_ = nullptr;
  HGLOBAL dib_ = nullptr;
  UINT id_ = 0;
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
  GlobalFree(dib_);
  dib_ = MakeDib();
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

}  // namespace
