/*
 * Draws run-length encoded frames into a bitmap the caller owns. DecodeRle reads the stream in
 * byte pairs and decides what each one means, while RlePainter keeps the write position and
 * confines every write to the frame. Bounds on the input are therefore DecodeRle's job, and bounds
 * on the output the painter's.
 */
#include "platform/codec/rle.h"

#include <cstring>

namespace kv::codec {

namespace {

class RlePainter {
 public:
  RlePainter(int bitCount, int width, int height, uint8_t* bits, size_t stride)
      : rle4_(bitCount == 4), width_(width), height_(height), bits_(bits), stride_(stride) {}

  void Put(uint8_t index) {
    if (x_ < width_ && y_ < height_) {
      uint8_t* row = bits_ + static_cast<size_t>(y_) * stride_;
      if (rle4_) {
        uint8_t& b = row[x_ >> 1];
        // Two pixels share a byte, the left one in the high half, and the neighbour's bits must
        // survive: x = 3 changes only the low half of byte 1.
        b = (x_ & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 0x0F))
                     : static_cast<uint8_t>((b & 0x0F) | (index << 4));
      } else {
        row[x_] = index;
      }
      ++x_;
    }
  }
  // 8-bit runs: the part inside the row is written, the rest dropped.
  void Fill(uint8_t index, size_t n) {
    const size_t k = Clip(n);
    if (k == 0) return;
    std::memset(bits_ + static_cast<size_t>(y_) * stride_ + x_, index, k);
    x_ += static_cast<int>(k);
  }
  void Copy(const uint8_t* from, size_t n) {
    const size_t k = Clip(n);
    if (k == 0) return;
    std::memcpy(bits_ + static_cast<size_t>(y_) * stride_ + x_, from, k);
    x_ += static_cast<int>(k);
  }
  // Positions stop at the frame's edge, so no escape sequence can overflow them.
  void Skip(int dx, int dy) {
    // With width 10 and x 8, a step of 5 stops at 10, where nothing more is drawn until the next
    // line.
    x_ = x_ + dx < width_ ? x_ + dx : width_;
    y_ = y_ + dy < height_ ? y_ + dy : height_;
  }
  void NextLine() {
    x_ = 0;
    if (y_ < height_) ++y_;
  }
  bool PastFrame() const { return y_ >= height_; }
  bool RowFull() const { return x_ >= width_; }
  bool rle4() const { return rle4_; }

 private:
  // How many of n pixels from the current position lie inside the frame.
  size_t Clip(size_t n) const {
    if (y_ >= height_ || x_ >= width_) return 0;
    // x_ is below width_ here, so the difference is positive and the cast cannot wrap.
    return n < static_cast<size_t>(width_ - x_) ? n : static_cast<size_t>(width_ - x_);
  }

  bool rle4_;
  int width_, height_;
  uint8_t* bits_;
  size_t stride_;
  int x_ = 0, y_ = 0;
};

}  // namespace

bool DecodeRle(const uint8_t* src, size_t size, int bitCount, int width, int height, uint8_t* bits, size_t stride) {
  if ((bitCount != 4 && bitCount != 8) || width <= 0 || height <= 0) return false;
  RlePainter p(bitCount, width, height, bits, stride);
  size_t pos = 0;
  while (pos + 2 <= size) {
    const unsigned count = src[pos];
    const uint8_t value = src[pos + 1];
    pos += 2;
    if (count > 0) {  // encoded run
      if (p.PastFrame()) continue;
      if (!p.rle4()) {
        p.Fill(value, count);
        continue;
      }
      // The two halves alternate: count 3 with value 0x5A draws 5, 10, 5.
      for (unsigned i = 0; i < count && !p.RowFull(); ++i) p.Put((i & 1) ? (value & 0x0F) : (value >> 4));
      continue;
    }
    switch (value) {
      case 0:  // end of line
        p.NextLine();
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta
        if (pos + 2 > size) return false;
        p.Skip(src[pos], src[pos + 1]);
        pos += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const size_t n = value;
        // Counts bytes, not pixels: five RLE4 pixels take 3 bytes, padded below to 4.
        size_t bytes = p.rle4() ? (n + 1) / 2 : n;
        // Tested before any pixel is read, so a truncated run draws nothing.
        if (pos + bytes > size) return false;
        if (!p.rle4()) {
          p.Copy(src + pos, n);
        } else {
          for (size_t i = 0; i < n; ++i) {
            const uint8_t b = src[pos + i / 2];
            p.Put((i & 1) ? (b & 0x0F) : (b >> 4));
          }
        }
        bytes += bytes & 1;
        pos += bytes;
        break;
      }
    }
  }
  // Data may end without an end-of-bitmap code. One odd byte left over is also accepted: with size
  // 7, pos stops at 6.
  return pos == size || pos + 1 == size;
}

}  // namespace kv::codec
