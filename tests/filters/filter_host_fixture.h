// The fixture of the tests that run a filter plug-in through the filter host on a small 24-bit DIB
// (red, green and blue in bytes 0, 1 and 2, as the program hands it over), its dialog answered by
// a modal script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/cursor_seam.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

namespace filtertest {

constexpr int kW = 4, kH = 3;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Image pixel (x, y), top row first: values that reach both ends under +-.
inline Rgb Source(int x, int y) {
  static const Rgb kPixels[kH][kW] = {{{0, 0, 0}, {255, 255, 255}, {250, 5, 128}, {1, 254, 100}},
                                      {{10, 20, 30}, {245, 246, 247}, {128, 128, 128}, {3, 2, 1}},
                                      {{200, 100, 50}, {50, 100, 200}, {255, 0, 255}, {0, 255, 0}}};
  return kPixels[y][x];
}

inline int Stride() { return (kW * 24 + 31) / 32 * 4; }

inline HGLOBAL MakeDib() {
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

inline Rgb Pixel(HGLOBAL h, int x, int y) {
  auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  const uint8_t* p = reinterpret_cast<uint8_t*>(bih + 1) + (kH - 1 - y) * Stride() + x * 3;
  const Rgb v{p[0], p[1], p[2]};
  GlobalUnlock(h);
  return v;
}

inline WPARAM CtlWord(HWND h) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(h)); }

inline bool HasCaption(HWND dlg, const char* caption) {
  char text[64] = {};
  GetWindowText(dlg, text, sizeof text);
  return std::string(text) == caption;
}

inline void Command(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(CtlWord(GetDlgItem(dlg, id)), BN_CLICKED));
}

// The settings dialog of the plug-in `module` shows icon 101 of the module in an icon control of
// its own, drawn from the resource's image, clear of the other controls.
inline void ExpectFilterIcon(HWND dlg, const char* module) {
  HINSTANCE inst = GetModuleHandle(module);
  ASSERT_TRUE(inst) << module;
  HWND item = nullptr;
  HICON icon = nullptr;
  for (HWND h = GetWindow(dlg, GW_CHILD); h && !item; h = GetWindow(h, GW_HWNDNEXT))
    if ((GetWindowLong(h, GWL_STYLE) & 0x1F) == SS_ICON) item = h;
  ASSERT_TRUE(item) << "no icon control";
  icon = reinterpret_cast<HICON>(SendMessage(item, STM_GETICON, 0, 0));
  EXPECT_EQ(icon, LoadIcon(inst, MAKEINTRESOURCE(101)));
  const auto source = kv::test::CursorResourceOf(icon);
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->icon);
  EXPECT_EQ(source->instance, inst);
  EXPECT_EQ(source->name, "#101");
  const auto image = kv::test::CursorImageOf(icon);
  ASSERT_TRUE(image);
  RECT box;
  GetWindowRect(item, &box);
  EXPECT_EQ(box.right - box.left, image->width);
  EXPECT_EQ(box.bottom - box.top, image->height);
  for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    RECT r, common;
    GetWindowRect(h, &r);
    if (h != item && IsWindowVisible(h))
      EXPECT_FALSE(IntersectRect(&common, &r, &box)) << "control " << GetDlgCtrlID(h);
  }
  UpdateWindow(dlg);
  HDC dc = GetDC(item);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const size_t i = static_cast<size_t>(y) * image->width + x;
      if (!image->mask[i]) ASSERT_EQ(GetPixel(dc, x, y), image->color[i]) << x << "," << y;
    }
  ReleaseDC(item, dc);
}

// The host with the plug-in `file` ("fxluma.eff") found by a scan of the program directory.
class FilterHostTest : public ::testing::Test {
 protected:
  explicit FilterHostTest(const char* file) {
    boxes_.AnswerOthers(IDOK);
    host_ = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    tool_ = ZUNOTOOL_NEW(host_);
    dib_ = MakeDib();
    const std::string dir = kv::test::RealProgramDirectory();
    const std::string suffix = std::string("/") + file;
    if (tool_ && ZUNOTOOL_SCANPLUGIN(tool_, dir.c_str(), "*.eff", "_8BFM")) {
      char path[4096];
      for (UINT id = ID_PLUGIN_FIRST; id < ID_PLUGIN_LIMIT && !id_; ++id)
        if (ZUNOTOOL_GETPLUGINMODULEBYMENUID(tool_, id, path) && std::string(path).ends_with(suffix)) id_ = id;
    }
  }
  ~FilterHostTest() override {
    if (tool_) ZUNOTOOL_DELETE(tool_);
    GlobalFree(dib_);
  }

  int Run(bool dialog) {
    if (!id_ || !ZUNOTOOL_SETIMAGE(tool_, dib_)) return -1;
    return ZUNOTOOL_ONPLUGIN(tool_, id_, dialog ? TRUE : FALSE);
  }

  // Opens the settings dialog (`caption`) of the plug-in `module`, checks its icon and cancels.
  void ExpectDialogIcon(const char* caption, const char* module) {
    kv::test::ModalScript script({[&](HWND dlg) {
      if (!HasCaption(dlg, caption)) return false;
      ExpectFilterIcon(dlg, module);
      Command(dlg, IDCANCEL);
      return true;
    }});
    Run(true);
    EXPECT_TRUE(script.Done());
  }

  // A fresh copy of the source image for the next run.
  void ResetImage() {
    GlobalFree(dib_);
    dib_ = MakeDib();
  }

  kv::test::ScopedWindowManager wm_;
  kv::test::MessageBoxScript boxes_;
  HWND host_ = nullptr;
  LPMPITOOL tool_ = nullptr;
  HGLOBAL dib_ = nullptr;
  UINT id_ = 0;
};

}  // namespace filtertest
