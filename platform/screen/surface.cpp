/*
 * Holds the pixels in one zeroed block of equal rows and converts between stored device values and
 * RGB. Drawing code writes through Set or straight into a row and then reports the area with
 * MarkDirty; Set itself records no change. The reader collects the merged area with TakeDirty.
 */
#include "platform/screen/surface.h"

#include <algorithm>

namespace kv::screen {

// Negative sizes become 0, which leaves an empty block. A table passed for a format other than
// Index8 is ignored.
Surface::Surface(int width, int height, PixelFormat format, std::shared_ptr<ColorTable> table)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), mask_(DeviceMask(format)) {
  stride_ = static_cast<size_t>(width_) * BytesPerPixel();
  data_.assign(stride_ * static_cast<size_t>(height_), 0);
  if (format_ == PixelFormat::Index8) table_ = table ? std::move(table) : std::make_shared<ColorTable>();
}

uint32_t Surface::Get(int x, int y) const {
  const uint8_t* row = Row(y);
  if (format_ == PixelFormat::Rgb32) return reinterpret_cast<const uint32_t*>(row)[x];
  return row[x];
}

void Surface::Set(int x, int y, uint32_t value) {
  uint8_t* row = Row(y);
  if (format_ == PixelFormat::Rgb32)
    reinterpret_cast<uint32_t*>(row)[x] = value & 0x00FFFFFFu;
  else
    row[x] = static_cast<uint8_t>(value & mask_);
}

// Narrows what Set stores from now on: with 4 bits, 0x1F is stored as 0x0F. Pixels already there
// stay as they are, and a count outside 1 to 8 changes nothing.
void Surface::LimitIndexBits(int bits) {
  if (format_ == PixelFormat::Index8 && bits >= 1 && bits <= 8) mask_ = (1u << bits) - 1;
}

uint32_t Surface::ToRgb(uint32_t value) const {
  switch (format_) {
    case PixelFormat::Mono:
      return value & 1 ? 0xFFFFFFu : 0u;
    case PixelFormat::Index8:
      return RgbFromQuad(table_->entries[value & 0xFF]);
    case PixelFormat::Rgb32:
      break;
  }
  return value & 0x00FFFFFFu;
}

void Surface::MarkDirty(const RECT& r) {
  // Clipping comes first, so a rectangle wholly outside the surface neither grows the area nor
  // moves the change count.
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width_),
         std::min<LONG>(r.bottom, height_)};
  if (c.left >= c.right || c.top >= c.bottom) return;
  ++changes_;
  if (dirty_.left >= dirty_.right || dirty_.top >= dirty_.bottom) {
    dirty_ = c;
    return;
  }
  // One bounding box is kept, not a list: {0, 0, 10, 10} and {90, 90, 100, 100} merge into {0, 0,
  // 100, 100}.
  dirty_.left = std::min(dirty_.left, c.left);
  dirty_.top = std::min(dirty_.top, c.top);
  dirty_.right = std::max(dirty_.right, c.right);
  dirty_.bottom = std::max(dirty_.bottom, c.bottom);
}

RECT Surface::TakeDirty() {
  RECT r = dirty_;
  dirty_ = RECT{0, 0, 0, 0};
  return r;
}

}  // namespace kv::screen
