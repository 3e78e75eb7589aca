// The log of a recording DC: text and blit calls in the order they were made, with the arguments
// as the caller passed them (logical coordinates). The DC draws as usual while it records.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace kv::screen {

enum class DrawCall { TextOut, ExtTextOut, DrawText, PatBlt, BitBlt, StretchBlt, SetDIBitsToDevice, StretchDIBits };

struct DrawRecord {
  DrawCall call = DrawCall::TextOut;
  uint32_t hdc = 0;       // the DC drawn on
  std::string text;       // text calls: the characters drawn
  POINT pos{0, 0};        // TextOut, ExtTextOut: the reference point; DrawText: its rectangle's top-left
  RECT rect{0, 0, 0, 0};  // DrawText: the rectangle passed; ExtTextOut: its rectangle, if any
  UINT flags = 0;         // DrawText: the format; ExtTextOut: the options
  RECT dst{0, 0, 0, 0};   // blits: x, y, x + width, y + height as passed
  RECT src{0, 0, 0, 0};   // blits with a source; equal size to dst for BitBlt
  uint32_t srcDC = 0;     // BitBlt, StretchBlt
  DWORD rop = 0;
};

class DrawLog {
 public:
  void Add(DrawRecord r) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(r));
  }
  std::vector<DrawRecord> Records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<DrawRecord> records_;
};

}  // namespace kv::screen
