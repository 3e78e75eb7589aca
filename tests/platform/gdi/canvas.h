// Test helpers: memory DCs over bitmaps of a chosen depth, read and written as device values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

namespace kv::test {

// Keeps a bitmap selected in its own memory DC, so that tests can draw through dc() and then
// compare raw pixel values. SetPixels packs a vector into padded rows and writes them to the
// bitmap, Pixels unpacks the same layout, and Fill, At and Changed build on these two. Both
// directions use the depth found in the constructor: 32 and 8 bits have their own branch, and any
// other depth is treated as one bit per pixel.
class Canvas {
 public:
  // A memory DC holding a width x height bitmap of 1, 8 or 32 bits; 0 bits: compatible with the
  // screen.
  Canvas(int width, int height, int bits = 32) : w_(width), h_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    if (bits == 0) {
      HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
      bm_ = CreateCompatibleBitmap(screen, width, height);
      DeleteDC(screen);
    } else {
      bm_ = CreateBitmap(width, height, 1, static_cast<UINT>(bits), nullptr);
    }
    // The depth is asked of the bitmap and not taken from the argument, because a
    // screen-compatible bitmap has whatever depth the screen has.
    BITMAP b{};
    GetObject(bm_, sizeof b, &b);
    bits_ = b.bmBitsPixel;
    old_ = SelectObject(dc_, bm_);
  }
  ~Canvas() {
    // DeleteObject fails while a DC still holds the bitmap, so it is taken out before anything is
    // deleted.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bm_; }
  int width() const { return w_; }
  int height() const { return h_; }
  int bits() const { return bits_; }

  // Device values, row by row: 0x00RRGGBB, palette indices or 0/1.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint8_t> raw = Bytes();
    std::vector<uint32_t> out(static_cast<size_t>(w_) * h_);
    const size_t row = RowBytes();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const uint8_t* r = raw.data() + row * y;
        // With one bit per pixel the leftmost pixel is the top bit: x = 10 is read from byte 1,
        // shifted right by 7 - 2 = 5.
        uint32_t v = 0;
        if (bits_ == 32)
          std::memcpy(&v, r + 4 * x, 4);
        else if (bits_ == 8)
          v = r[x];
        else
          v = (r[x / 8] >> (7 - x % 8)) & 1;
        out[static_cast<size_t>(y) * w_ + x] = v;
      }
    return out;
  }
  // px must hold at least width * height values, row by row, as it is indexed without a check. The
  // raw buffer has to start at zero because the one-bit branch only ever sets bits.
  void SetPixels(const std::vector<uint32_t>& px) {
    const size_t row = RowBytes();
    std::vector<uint8_t> raw(row * h_, 0);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        uint32_t v = px[static_cast<size_t>(y) * w_ + x];
        uint8_t* r = raw.data() + row * y;
        if (bits_ == 32)
          std::memcpy(r + 4 * x, &v, 4);
        else if (bits_ == 8)
          r[x] = static_cast<uint8_t>(v);
        else
          r[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
      }
    SetBitmapBits(bm_, static_cast<DWORD>(raw.size()), raw.data());
  }
  void Fill(uint32_t v) { SetPixels(std::vector<uint32_t>(static_cast<size_t>(w_) * h_, v)); }
  // Copies the whole bitmap for one value and checks no range, so x and y must lie inside the
  // canvas.
  uint32_t At(int x, int y) const { return Pixels()[static_cast<size_t>(y) * w_ + x]; }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> raw(RowBytes() * h_);
    GetBitmapBits(bm_, static_cast<LONG>(raw.size()), raw.data());
    return raw;
  }

 private:
  // Must agree with the 16-bit row padding of GetBitmapBits and SetBitmapBits: 13 one-bit pixels
  // take 2 bytes, 17 take 4.
  size_t RowBytes() const { return static_cast<size_t>(((w_ * bits_ + 15) / 16) * 2); }
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int w_, h_, bits_ = 0;
};

// Pixels that differ from `v`, as (x, y) pairs, for messages.
inline std::vector<std::pair<int, int>> Changed(const Canvas& c, uint32_t v) {
  std::vector<std::pair<int, int>> out;
  // One snapshot serves the whole loop; calling At for each pixel would copy the bitmap every
  // time.
  auto px = c.Pixels();
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (px[static_cast<size_t>(y) * c.width() + x] != v) out.emplace_back(x, y);
  return out;
}

}  // namespace kv::test
