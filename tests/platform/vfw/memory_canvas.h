// Test helper: a memory DC over a bitmap, filled white, read back as RGB colours (0x00RRGGBB).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace kv::test {

class MemoryCanvas {
 public:
  // A 32-bit bitmap, or with compatible set one like the screen's (8 bits on the palette device).
  MemoryCanvas(int width, int height, bool compatible = false) : w_(width), h_(height) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc_ = CreateCompatibleDC(screen);
    bm_ = compatible ? CreateCompatibleBitmap(screen, width, height) : CreateBitmap(width, height, 1, 32, nullptr);
    DeleteDC(screen);
    old_ = SelectObject(dc_, bm_);
    PatBlt(dc_, 0, 0, width, height, WHITENESS);
  }
  ~MemoryCanvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }

  // The colour shown at a pixel.
  uint32_t Pixel(int x, int y) const {
    COLORREF c = GetPixel(dc_, x, y);
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  // Every pixel, row by row from the top.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(w_) * h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The rows of column x that show a colour, from the top.
  std::vector<int> RowsOf(int x, uint32_t rgb) const {
    std::vector<int> rows;
    for (int y = 0; y < h_; ++y)
      if (Pixel(x, y) == rgb) rows.push_back(y);
    return rows;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bm_;
  HGDIOBJ old_;
};

// A DIB built by a test: header, colour table and bottom-up (or top-down) pixel rows.
struct TestDib {
  std::vector<uint8_t> format;  // BITMAPINFOHEADER and colour table
  std::vector<uint8_t> bits;

  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(format.data()); }
  RGBQUAD* table() { return reinterpret_cast<RGBQUAD*>(format.data() + sizeof(BITMAPINFOHEADER)); }
  size_t stride() const {
    auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
    return static_cast<size_t>(WIDTHBYTES(h->biWidth * h->biBitCount));
  }
  // The first byte of pixel (x, y), y counted from the top of the image.
  uint8_t* At(int x, int y) {
    const BITMAPINFOHEADER* h = header();
    const int rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    const int mem = h->biHeight < 0 ? y : rows - 1 - y;
    return bits.data() + stride() * mem + static_cast<size_t>(x) * h->biBitCount / 8;
  }
  // Header and table followed by the bits, as one block.
  std::vector<uint8_t> Packed() const {
    std::vector<uint8_t> p = format;
    p.insert(p.end(), bits.begin(), bits.end());
    return p;
  }

  static TestDib Make(int width, int height, int bitCount, int colors = 0) {
    TestDib d;
    d.format.assign(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<size_t>(colors), 0);
    BITMAPINFOHEADER* h = d.header();
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bitCount);
    h->biCompression = BI_RGB;
    h->biClrUsed = static_cast<DWORD>(colors);
    const int rows = height < 0 ? -height : height;
    d.bits.assign(d.stride() * static_cast<size_t>(rows), 0);
    h->biSizeImage = static_cast<DWORD>(d.bits.size());
    return d;
  }
};

}  // namespace kv::test
