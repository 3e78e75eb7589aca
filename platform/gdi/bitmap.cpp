// Device-dependent bitmaps: creation and their bits in the platform's layout (rows top-down,
// padded to 16 bits; monochrome and 4-bit pixels most significant bits first).
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/color.h"

namespace kv::gdi {

std::shared_ptr<BitmapObject> MakeBitmap(int width, int height, int bitsPixel,
                                         std::shared_ptr<screen::ColorTable> table) {
  // Both limits apply: 32767 x 2048 is 67,106,816 pixels and fits, while 32767 x 2049 is
  // 67,139,583 and is refused although each side is allowed.
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      int64_t{width} * height > kMaxBitmapPixels)
    return nullptr;
  auto bm = std::make_shared<BitmapObject>();
  bm->bitsPixel = bitsPixel;
  switch (bitsPixel) {
    case 1:
      bm->surface = std::make_shared<screen::Surface>(width, height, screen::PixelFormat::Mono);
      break;
    // Pixels are held one index per byte and packed two to a byte only by PackRow. Each bitmap
    // gets its own table, and the table passed in is ignored.
    case 4: {
      auto t = std::make_shared<screen::ColorTable>();
      std::copy(VgaColors().begin(), VgaColors().end(), t->entries.begin());
      bm->surface = std::make_shared<screen::Surface>(width, height, screen::PixelFormat::Index8, std::move(t));
      bm->surface->LimitIndexBits(4);
      break;
    }
    case 8:
      // A passed table is shared, not copied, so later changes to its colours also show in this
      // bitmap.
      if (!table) table = std::make_shared<screen::ColorTable>(DefaultTable256());
      bm->surface = std::make_shared<screen::Surface>(width, height, screen::PixelFormat::Index8, std::move(table));
      break;
    // These depths share one surface format; bitsPixel alone records which layout PackRow and
    // UnpackRow must use.
    case 16:
    case 24:
    case 32:
      bm->surface = std::make_shared<screen::Surface>(width, height, screen::PixelFormat::Rgb32);
      break;
    default:
      return nullptr;
  }
  return bm;
}

// `table` is left untouched when there is no indexed surface to take it from, so callers should
// pass it in null. A memory DC without a bitmap counts as monochrome, and another DC without a
// surface as 32-bit.
int CompatibleDepth(const DCObject& dc, std::shared_ptr<screen::ColorTable>& table) {
  if (dc.type == DCType::Memory) {
    const BitmapObject* bm = dc.state.bitmap.object.get();
    if (!bm) return 1;
    table = bm->surface->Table();
    return bm->bitsPixel;
  }
  const screen::Surface* s = dc.surface.get();
  if (!s) return 32;
  switch (s->Format()) {
    case screen::PixelFormat::Mono:
      return 1;
    case screen::PixelFormat::Index8:
      table = s->Table();
      return 8;
    case screen::PixelFormat::Rgb32:
      break;
  }
  return 32;
}

HBITMAP InsertBitmap(std::shared_ptr<BitmapObject> bm) {
  if (!bm) return nullptr;
  return MakeHandle<HBITMAP>(Insert(std::move(bm)));
}

}  // namespace kv::gdi

using namespace kv::gdi;

namespace {

// Rounds the row up to whole 16-bit words. A 17-pixel monochrome row gives (17 + 15) / 16 = 2
// words, or 4 bytes; three 24-bit pixels give (72 + 15) / 16 = 5 words, or 10 bytes.
LONG WidthBytes(int width, int bits) { return ((width * bits + 15) / 16) * 2; }

// Packs row y of a bitmap into the platform's layout.
void PackRow(const BitmapObject& bm, int y, uint8_t* out) {
  const kv::screen::Surface& s = *bm.surface;
  const int w = s.Width();
  // The 1-bit and 4-bit cases only OR bits in, so the row must start at zero. This also clears the
  // padding.
  std::memset(out, 0, static_cast<size_t>(WidthBytes(w, bm.bitsPixel)));
  for (int x = 0; x < w; ++x) {
    uint32_t v = s.Get(x, y);
    switch (bm.bitsPixel) {
      case 1:
        // Pixel 10 lands in byte 1, shifted left by 5, which is mask 0x20.
        out[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
        break;
      case 4:
        // Even pixels take the high half of the byte and odd ones the low half, so pixel 5 is the
        // low half of byte 2.
        out[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4));
        break;
      case 8:
        out[x] = static_cast<uint8_t>(v);
        break;
      case 16: {
        // Keeps the top five bits of each channel with red highest, and stores the low byte first.
        // White, 0xFFFFFF, becomes 0x7FFF and is written as FF 7F.
        uint16_t p = static_cast<uint16_t>(((v >> 19) & 0x1F) << 10 | ((v >> 11) & 0x1F) << 5 | ((v >> 3) & 0x1F));
        out[2 * x] = static_cast<uint8_t>(p);
        out[2 * x + 1] = static_cast<uint8_t>(p >> 8);
        break;
      }
      case 24:
        out[3 * x] = static_cast<uint8_t>(v);
        out[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        break;
      case 32:
        std::memcpy(out + 4 * x, &v, 4);
        break;
    }
  }
}

// The inverse of PackRow; `in` must hold a full row of WidthBytes.
void UnpackRow(BitmapObject& bm, int y, const uint8_t* in) {
  kv::screen::Surface& s = *bm.surface;
  const int w = s.Width();
  for (int x = 0; x < w; ++x) {
    uint32_t v = 0;
    switch (bm.bitsPixel) {
      case 1:
        v = (in[x / 8] >> (7 - x % 8)) & 1;
        break;
      case 4:
        v = (in[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        break;
      case 8:
        v = in[x];
        break;
      case 16: {
        uint32_t p = in[2 * x] | (uint32_t{in[2 * x + 1]} << 8);
        uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
        // Repeats each channel's top bits in its low three, so 31 becomes 255 rather than 248. A
        // value of 16 becomes 132, which PackRow shifts back to 16, so 16-bit data survives a
        // round trip.
        v = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        break;
      }
      case 24:
        v = in[3 * x] | (uint32_t{in[3 * x + 1]} << 8) | (uint32_t{in[3 * x + 2]} << 16);
        break;
      case 32:
        std::memcpy(&v, in + 4 * x, 4);
        break;
    }
    s.Set(x, y, v);
  }
}

}  // namespace

KVAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1) return nullptr;
  // A zero side gives a 1 x 1 monochrome bitmap instead of a failure, and `bits` is not read.
  if (width == 0 || height == 0) return InsertBitmap(MakeBitmap(1, 1, 1));
  auto bm = MakeBitmap(width, height, static_cast<int>(bitsPerPixel));
  if (!bm) return nullptr;
  HBITMAP h = InsertBitmap(bm);
  // `bits` must cover every row including its padding, since the count is computed here and not
  // given by the caller.
  if (h && bits) SetBitmapBits(h, static_cast<DWORD>(WidthBytes(width, bm->bitsPixel) * height), bits);
  return h;
}

KVAPI HBITMAP CreateBitmapIndirect(const BITMAP* b) {
  if (!b) return nullptr;
  return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

KVAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  auto dc = LookupDC(hdc);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (width == 0 || height == 0) return InsertBitmap(MakeBitmap(1, 1, 1));
  std::shared_ptr<kv::screen::ColorTable> table;
  int depth = CompatibleDepth(*dc, table);
  // The table is passed on only for depth 8, so the new bitmap then shares the colours of the DC's
  // surface.
  return InsertBitmap(MakeBitmap(width, height, depth, depth == 8 ? table : nullptr));
}

KVAPI LONG GetBitmapBits(HBITMAP h, LONG count, void* bits) {
  auto bm = LookupBitmap(h);
  if (!bm || count < 0) return 0;
  const LONG row = WidthBytes(bm->surface->Width(), bm->bitsPixel);
  // The pixel limit keeps this product small: 2^26 pixels of 4 bytes are 2^28 bytes.
  const LONG total = row * bm->surface->Height();
  if (!bits) return total;
  std::vector<uint8_t> buf(static_cast<size_t>(row));
  LONG done = 0;
  for (int y = 0; y < bm->surface->Height() && done < count; ++y) {
    PackRow(*bm, y, buf.data());
    // The last row may be cut short. With 2-byte rows and a count of 5, the copies are 2, 2 and 1
    // bytes.
    LONG n = std::min(row, count - done);
    std::memcpy(static_cast<uint8_t*>(bits) + done, buf.data(), static_cast<size_t>(n));
    done += n;
  }
  return done;
}

KVAPI LONG SetBitmapBits(HBITMAP h, DWORD count, const void* bits) {
  auto bm = LookupBitmap(h);
  if (!bm || !bits || bm->stock) return 0;
  const LONG row = WidthBytes(bm->surface->Width(), bm->bitsPixel);
  // Unlike GetBitmapBits, this takes whole rows only: with 2-byte rows, a count of 5 writes two
  // rows and returns 4. Data beyond the bitmap's height is ignored.
  const int rows = static_cast<int>(std::min<DWORD>(count / static_cast<DWORD>(row), bm->surface->Height()));
  for (int y = 0; y < rows; ++y) UnpackRow(*bm, y, static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * row);
  bm->surface->MarkDirty(RECT{0, 0, bm->surface->Width(), rows});
  return row * rows;
}
