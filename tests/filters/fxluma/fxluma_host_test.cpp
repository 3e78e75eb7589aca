// The brightness plug-in run through the filter host on a small 24-bit DIB, its dialog answered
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
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

namespace {

constexpr int kW = 4, kH = 3;
constexpr const char* kCaption = "Effect Settings - Brighten";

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

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

Rgb Expected(Rgb p, int amount, int channel) {
  return Rgb{static_cast<uint8_t>(Clamp(p.r + ((channel == 0 || channel == 1) ? amount : 0))),
             static_cast<uint8_t>(Clamp(p.g + ((channel == 0 || channel == 2) ? amount : 0))),
             static_cast<uint8_t>(Clamp(p.b + ((channel == 0 || channel == 3) ? amount : 0)))};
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

bool IsBrightenDialog(HWND dlg) {
  char text[64] = {};
  GetWindowText(dlg, text, sizeof text);
  return std::string(text) == kCaption;
}

void Scroll(HWND dlg, UINT code, int pos = 0) {
  SendMessage(dlg, WM_HSCROLL, code, MAKELONG(static_cast<WORD>(pos), CtlWord(GetDlgItem(dlg, 1003))));
}

void Command(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(CtlWord(GetDlgItem(dlg, id)), BN_CLICKED)); }

class FxlumaHostTest : public ::testing::Test {
 protected:
  FxlumaHostTest() {
    boxes_.AnswerOthers(IDOK);
    host_ = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    tool_ = ZUNOTOOL_NEW(host_);
    dib_ = MakeDib();
    // The plug-in's menu id, as the program finds it.
    const std::string dir = kv::test::RealProgramDirectory();
    if (tool_ && ZUNOTOOL_SCANPLUGIN(tool_, dir.c_str(), "*.eff", "_8BFM")) {
      char path[4096];
      for (UINT id = ID_PLUGIN_FIRST; id < ID_PLUGIN_LIMIT && !id_; ++id)
        if (ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool_, id, path) && std::string(path).ends_with("/fxluma.eff")) id_ = id;
    }
  }
  ~FxlumaHostTest() override {
    if (tool_) ZUNOTOOL_DELETE(tool_);
    GlobalFree(dib_);
  }

  int Run(bool dialog) {
    if (!id_ || !ZUNOTOOL_SETIMAGE(tool_, dib_)) return -1;
    return ZUNOTOOL_ONPLUGIN(tool_, id_, dialog ? TRUE : FALSE);
  }

  // A dialog step that sets the amount by the thumb and the channel by its radio button.
  static kv::test::ModalScript::Step Settings(int amount, int channel, int answer) {
    return [=](HWND dlg) {
      if (!IsBrightenDialog(dlg)) return false;
      Scroll(dlg, SB_THUMBPOSITION, amount);
      Command(dlg, 1007 + channel);
      Command(dlg, answer);
      return true;
    };
  }

  void ExpectImage(int amount, int channel) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb want = Expected(Source(x, y), amount, channel);
        const Rgb got = Pixel(dib_, x, y);
        EXPECT_EQ(got, want) << "pixel " << x << "," << y << " amount " << amount << " channel " << channel;
      }
  }

  kv::test::ScopedWindowManager wm_;
  kv::test::MessageBoxScript boxes_;
  HWND host_ = nullptr;
  LPMPITOOL tool_ = nullptr;
  HGLOBAL dib_ = nullptr;
  UINT id_ = 0;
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
    GlobalFree(dib_);
    dib_ = MakeDib();
    kv::test::ModalScript script({Settings(c.amount, c.channel, IDOK)});
    EXPECT_EQ(Run(true), ZUNOT_RUN_DONE) << c.amount << "/" << c.channel;
    EXPECT_TRUE(script.Done());
    ExpectImage(c.amount, c.channel);
  }
  // A later run without the dialog (the later frames of a video effect) uses the last settings.
  GlobalFree(dib_);
  dib_ = MakeDib();
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  ExpectImage(-128, 1);
}

TEST_F(FxlumaHostTest, CancelFailsAndLeavesTheImageAndSettings) {
  kv::test::ModalScript script({Settings(200, 3, IDCANCEL)});
  EXPECT_NE(Run(true), ZUNOT_RUN_DONE);
  EXPECT_TRUE(script.Done());
  ExpectImage(0, 0);
  EXPECT_EQ(Run(false), ZUNOT_RUN_DONE);
  ExpectImage(10, 0);
}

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
      Scroll(dlg, SB_THUMBPOSITION, c.start);
      Scroll(dlg, c.code, c.start);
      positions.push_back(GetScrollPos(GetDlgItem(dlg, 1003), SB_CTL));
      seen.push_back(kv::test::DlgItemText(dlg, 1004));
    }
    Command(dlg, IDCANCEL);
    return true;
  }});
  Run(true);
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
    UpdateWindow(image);
    HDC dc = GetDC(image);
    for (int y = 0; y < kH + 2; ++y)
      for (int x = 0; x < kW + 2; ++x) imageBefore.push_back(GetPixel(dc, x, y));
    ReleaseDC(image, dc);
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
      const Rgb p = Pixel(dib_, x, y);
      EXPECT_EQ(preview[y * kW + x], RGB(p.r, p.g, p.b)) << x << "," << y;
    }
  ExpectImage(60, 1);
  EXPECT_EQ(imageBefore, imageAfter);
  // The image view shows the collected image itself, in the right colours.
  EXPECT_EQ(imageBefore[0], RGB(0, 0, 0));
  EXPECT_EQ(imageBefore[2], RGB(250, 5, 128));
}

}  // namespace
