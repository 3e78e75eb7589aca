// Icons and cursors of a module's resources: LoadIcon and DrawIcon draw the resource's image with
// its mask, the icon control of a dialog template shows it, LoadCursor and SetCursor put the
// module's cursor in force, and malformed images are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/testsupport/cursor_seam.h"
#include "platform/testsupport/input_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"
#include "tests/platform/user/icon_pictures.h"

namespace {

// Loads an icon and a cursor from the program's resources and compares them pixel by pixel with
// the functions in icon_pictures.h that define the pictures. Expected turns a picture value into
// the colour that should be on the screen, given what lay under it, and serves both the direct
// drawing and the dialog's icon control. Cursors are checked through the seam, which gives the
// cursor in force, its source and its decoded image. The last test feeds damaged bytes straight to
// the decoder.
constexpr COLORREF kBackground = RGB(0x12, 0x34, 0x56);

// Clear pixels keep the colour under them and inverted ones flip its 24 bits: over kBackground,
// RGB(0x12, 0x34, 0x56), column 5 shows RGB(0xED, 0xCB, 0xA9).
COLORREF Expected(int x, int y, COLORREF under) {
  const int v = icontest::IconPixel(x, y);
  if (v == kv::res::kIconClear) return under;
  if (v == kv::res::kIconInverse) return under ^ 0xFFFFFF;
  const uint32_t rgb = icontest::Palette()[v];
  // The palette is written as 0xRRGGBB while a COLORREF has red in its low byte, so the parts are
  // taken out and put together again. Pixel (2, 2) has index 8, 0x102030, and becomes the COLORREF
  // 0x302010.
  return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Returning FALSE leaves every message to the dialog's default handling.
BOOL CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class IconTest : public ::testing::Test {
 protected:
  HINSTANCE program_ = GetModuleHandle(nullptr);
  kv::test::ScopedWindowManager wm_;
};

TEST_F(IconTest, DrawIconDrawsTheResourceImageThroughItsMask) {
  HICON icon = LoadIcon(program_, MAKEINTRESOURCE(icontest::kIcon));
  ASSERT_TRUE(icon);
  // "#5" is the string form of the integer id 5. It must give the same handle, not a second copy
  // of the icon.
  EXPECT_EQ(LoadIcon(program_, "#5"), icon);
  EXPECT_EQ(LoadIcon(program_, MAKEINTRESOURCE(6)), nullptr);
  HWND w = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  HDC dc = GetDC(w);
  HBRUSH brush = CreateSolidBrush(kBackground);
  RECT all{0, 0, 60, 60};
  // A known colour goes down first, because the clear and inverted pixels depend on what is under
  // the icon.
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ASSERT_TRUE(DrawIcon(dc, 10, 20, icon));
  // ASSERT stops at the first wrong pixel instead of reporting up to 1024 of them.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(GetPixel(dc, 10 + x, 20 + y), Expected(x, y, kBackground)) << x << "," << y;
  // The pixel just left of the icon must keep the background.
  EXPECT_EQ(GetPixel(dc, 9, 20), kBackground);
  ReleaseDC(w, dc);
}

TEST_F(IconTest, TheIconControlOfATemplateShowsTheImage) {
  HWND owner = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND dlg = CreateDialog(program_, MAKEINTRESOURCE(100), owner, PlainProc);
  ASSERT_TRUE(dlg);
  HWND item = GetDlgItem(dlg, 300);
  ASSERT_TRUE(item);
  // This comparison works because loading the same icon twice gives the same handle.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(item, STM_GETICON, 0, 0)),
            LoadIcon(program_, MAKEINTRESOURCE(icontest::kIcon)));
  ShowWindow(dlg, SW_SHOW);
  // UpdateWindow paints the dialog now, without a message loop, before the pixels are read.
  UpdateWindow(dlg);
  RECT r;
  GetClientRect(item, &r);
  // The client area is exactly the size of the image, so pixel (x, y) of the control is pixel (x,
  // y) of the icon.
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  HDC dc = GetDC(item);
  const COLORREF under = GetPixel(dc, 0, 0);  // the control's background, where the border is clear
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(GetPixel(dc, x, y), Expected(x, y, under)) << x << "," << y;
  ReleaseDC(item, dc);
  DestroyWindow(dlg);
}

TEST_F(IconTest, AModuleCursorIsTheOneInForceWithItsImage) {
  HCURSOR cursor = LoadCursor(program_, MAKEINTRESOURCE(icontest::kCursor));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(LoadCursor(program_, MAKEINTRESOURCE(icontest::kIcon)), nullptr);  // an icon is no cursor
  HCURSOR old = SetCursor(cursor);
  EXPECT_EQ(GetCursor(), cursor);
  EXPECT_EQ(kv::test::CurrentCursor(), cursor);
  // A cursor that comes from a module has stock id 0.
  EXPECT_EQ(kv::test::StockCursorId(cursor), 0);
  const auto source = kv::test::CursorResourceOf(cursor);
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->icon);
  EXPECT_EQ(source->instance, program_);
  EXPECT_EQ(source->name, "#7");
  // A stock cursor has no module resource behind it.
  EXPECT_FALSE(kv::test::CursorResourceOf(LoadCursor(nullptr, IDC_ARROW)));
  const auto image = kv::test::CursorImageOf(cursor);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hotSpot.x, icontest::kHotX);
  EXPECT_EQ(image->hotSpot.y, icontest::kHotY);
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->height, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int v = icontest::CursorPixel(x, y);
      const size_t i = static_cast<size_t>(y) * 32 + x;
      // The mask is 1 where the screen shows through and 0 where the cursor is drawn.
      ASSERT_EQ(image->mask[i], v == kv::res::kIconClear ? 1 : 0) << x << "," << y;
      // Colour is compared for palette values only, 0 being black and 1 white: (6, 0) lies on the
      // cross and is black, (0, 0) is white.
      if (v >= 0) ASSERT_EQ(image->color[i], v ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
    }
  SetCursor(old);
}

// A child without a class cursor keeps the cursor it sets, also when the mouse presses on it; its
// parent's class cursor shows over the parent only.
TEST_F(IconTest, AChildWithoutClassCursorKeepsItsOwn) {
  // The window procedure below is a lambda without captures, as a plain function pointer requires,
  // so it can reach the cursor only through a static. The value is set on a line of its own to be
  // loaded afresh on each run.
  static HCURSOR own = nullptr;
  own = LoadCursor(program_, MAKEINTRESOURCE(icontest::kCursor));
  WNDCLASS parentClass{};
  parentClass.lpfnWndProc = DefWindowProc;
  parentClass.hCursor = LoadCursor(nullptr, IDC_CROSS);
  parentClass.lpszClassName = "IconTestParent";
  // hCursor stays null from the empty initialiser, which is the case under test.
  WNDCLASS childClass{};
  childClass.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_MOUSEMOVE) SetCursor(own);
    return DefWindowProc(h, m, w, l);
  };
  childClass.lpszClassName = "IconTestChild";
  ASSERT_TRUE(RegisterClass(&parentClass));
  ASSERT_TRUE(RegisterClass(&childClass));
  HWND parent =
      CreateWindow("IconTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child =
      CreateWindow("IconTestChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent && child);
  kv::test::MouseMove(kv::test::ScreenPoint(child, 5, 5));
  kv::test::PumpMessages();
  EXPECT_EQ(GetCursor(), own);
  // The child sets its cursor on WM_MOUSEMOVE only, so the default handling of the press must
  // leave it in force.
  kv::test::MouseDown(kv::test::ScreenPoint(child, 6, 6));
  kv::test::PumpMessages();
  EXPECT_EQ(GetCursor(), own);
  kv::test::MouseUp(kv::test::ScreenPoint(child, 6, 6));
  // The child covers 10 to 49 in both directions, so (80, 80) is over the parent alone.
  kv::test::MouseMove(kv::test::ScreenPoint(parent, 80, 80));
  kv::test::PumpMessages();
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
  // The windows go first, the child along with its parent, since a class cannot be unregistered
  // while a window of it exists.
  DestroyWindow(parent);
  UnregisterClass("IconTestChild", nullptr);
  UnregisterClass("IconTestParent", nullptr);
}

TEST_F(IconTest, MalformedImagesAreRefused) {
  // A valid 8 by 8 image with odd columns white, which is why color[1] is white below. Each case
  // makes one change to a copy of it, so a refusal can only come from that change.
  const std::vector<uint8_t> good = kv::res::IconImage(8, 8, 1, {0, 0xFFFFFF}, [](int x, int) { return x & 1; });
  kv::user::IconBitmap out;
  ASSERT_TRUE(kv::user::DecodeIconImage(good.data(), good.size(), false, &out));
  EXPECT_EQ(out.color[1], RGB(255, 255, 255));
  struct Case {
    const char* what;
    size_t at;  // byte to change; SIZE_MAX: cut the data short by one byte
    uint8_t value;
  } cases[] = {{"truncated", SIZE_MAX, 0}, {"header size", 0, 39}, {"zero width", 4, 0},
               {"odd height", 8, 15},      {"bit count", 14, 3},   {"compressed", 16, 1}};
  // The offsets are those of a BITMAPINFOHEADER: size at 0, width at 4, height at 8, bit count at
  // 14, compression at 16. An icon's height counts the colour rows and the mask rows together, 16
  // for this image, so 15 cannot be split in two.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.at == SIZE_MAX)
      bad.pop_back();
    else
      bad[c.at] = c.value;
    EXPECT_FALSE(kv::user::DecodeIconImage(bad.data(), bad.size(), false, &out)) << c.what;
  }
  // Three bytes are too few to hold even the header's size field.
  EXPECT_FALSE(kv::user::DecodeIconImage(good.data(), 3, true, &out));
}

}  // namespace
