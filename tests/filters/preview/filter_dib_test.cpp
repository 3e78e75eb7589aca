/*
 * Checks the 24-bit preview bitmap of the filter framework directly, without a plug-in or a
 * dialog. The tests create a bitmap, reach its memory through Lock, and compare header fields and
 * pixel bytes with values worked out by hand. Locks are counted, so a pointer taken from Lock is
 * paired with an Unlock, and the count is itself checked. Drawing is tested by reading pixels back
 * from a memory device context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filterhost/PIFilter.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/framework/preview/CFilterDib.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/msgbox_seam.h"
#include "platform/testsupport/user_seam.h"

const FilterLibrary kFilterLibrary = {4, nullptr, nullptr, true};

namespace {

// Lock answers the address of the pixels, and the header sits directly before them. The lock taken
// here stays held for the caller to release, and the bitmap must have been created.
const BITMAPINFOHEADER& Header(CFilterDib& dib) {
  return *reinterpret_cast<const BITMAPINFOHEADER*>(dib.Lock() - sizeof(BITMAPINFOHEADER));
}

TEST(FilterDib, CreateWritesTheHeaderWithADwordStride) {
  // A row is w * 3 bytes rounded up to a multiple of 4: 3 pixels take 9 and get 12, 4 take exactly
  // 12, 1 takes 3 and gets 4, 5 take 15 and get 16.
  struct Case {
    int w, h, stride;
  } cases[] = {{3, 2, 12}, {4, 1, 12}, {1, 1, 4}, {5, 3, 16}};
  for (const Case& c : cases) {
    CFilterDib dib;
    ASSERT_TRUE(dib.Create(c.w, c.h));
    const BITMAPINFOHEADER& h = Header(dib);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.w);
    EXPECT_EQ(h.biHeight, c.h);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h.biSizeImage, static_cast<DWORD>(c.stride * c.h));
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    // Header and pixels share one block with nothing to spare: 40 + 12 * 2 = 64 bytes for the 3 x
    // 2 case.
    EXPECT_EQ(GlobalSize(dib.Handle()), 40u + c.stride * c.h);
    // This one lock is the one Header left held.
    EXPECT_EQ(dib.LockCount(), 1);
    dib.Unlock();
    dib.Unlock();  // one too many does nothing
    EXPECT_EQ(dib.LockCount(), 0);
  }
}

TEST(FilterDib, BadSizesReportInAMessageBox) {
  kv::test::MessageBoxScript boxes;
  boxes.AnswerOthers(IDOK);
  CFilterDib dib;
  // A zero width is refused with a single message box, and the object is left without pixels to
  // lock.
  EXPECT_FALSE(dib.Create(0, 5));
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, "Cannot create preview image\n");
  EXPECT_EQ(dib.Lock(), nullptr);
}

TEST(FilterDib, WriteRectFillsBottomUpRowsAndSwapRestores) {
  CFilterDib dib;
  ASSERT_TRUE(dib.Create(3, 2));
  const uint8_t row0[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t row1[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
  // The order is top, left, bottom, right with the last two exclusive, so this is row 0, columns 0
  // to 2.
  Rect r{0, 0, 1, 3};
  EXPECT_TRUE(dib.WriteRect(r, row0));
  r = Rect{1, 0, 2, 3};
  EXPECT_TRUE(dib.WriteRect(r, row1));
  EXPECT_FALSE(dib.WriteRect(Rect{1, 0, 1, 3}, row1));  // empty
  EXPECT_FALSE(dib.WriteRect(Rect{2, 0, 3, 3}, row1));  // below the image
  const uint8_t* bits = dib.Lock();
  // Image row 0 is the last DIB row; the stride's pad stays zero.
  const std::vector<uint8_t> want = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 24), want);
  dib.Unlock();

  // Bytes 0 and 2 of each pixel trade places, 11 12 13 becoming 13 12 11, while the padding stays
  // put. A second swap therefore gives the first bytes back.
  ASSERT_TRUE(dib.SwapRedBlue());
  bits = dib.Lock();
  const std::vector<uint8_t> swapped = {13, 12, 11, 16, 15, 14, 19, 18, 17, 0, 0, 0,
                                        3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 24), swapped);
  dib.Unlock();
  ASSERT_TRUE(dib.SwapRedBlue());
  bits = dib.Lock();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 24), want);
  dib.Unlock();
}

TEST(FilterDib, DrawIsUnscaledAndClippedToTheDestination) {
  kv::test::ScopedWindowManager wm;
  CFilterDib dib;
  ASSERT_TRUE(dib.Create(200, 100));
  // A marker pixel at image (79, 59) in blue-green-red order, and one just outside at (80, 59).
  uint8_t* bits = dib.Lock();
  // Rows are stored bottom-up, so image row 59 of 100 is stored row 40: 40 * 600 + 79 * 3 = 24237
  // bytes in.
  uint8_t* p = bits + (100 - 1 - 59) * dib.Stride() + 79 * 3;
  p[0] = 0x30, p[1] = 0x20, p[2] = 0x10;
  p[3] = 0xFF, p[4] = 0xFF, p[5] = 0xFF;
  dib.Unlock();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 80);
  HGDIOBJ old = SelectObject(dc, bmp);
  PatBlt(dc, 0, 0, 100, 80, BLACKNESS);
  // Scaling 200 x 100 down to 80 x 60 would move the marker; a plain copy keeps it in the last
  // corner pixel.
  EXPECT_TRUE(dib.Draw(dc, RECT{0, 0, 80, 60}));
  EXPECT_EQ(dib.SourceRect().left, 0);
  EXPECT_EQ(dib.SourceRect().top, 0);
  EXPECT_EQ(dib.SourceRect().right, 80);
  EXPECT_EQ(dib.SourceRect().bottom, 60);
  EXPECT_EQ(GetPixel(dc, 79, 59), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 80, 59), RGB(0, 0, 0));  // nothing beyond the destination
  EXPECT_EQ(GetPixel(dc, 79, 60), RGB(0, 0, 0));
  EXPECT_EQ(dib.LockCount(), 0);
  // A bitmap can't be deleted properly while it is selected into a device context.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);

  // A bitmap that was never created refuses to draw.
  CFilterDib none;
  EXPECT_FALSE(none.Draw(nullptr, RECT{0, 0, 10, 10}));
}

}  // namespace
