// Bounds-checked reads of little- and big-endian numbers from a byte buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/imaging/raster.h"

namespace kv::imaging {

// A view that does not own its bytes: the buffer must outlive it and must not be reallocated
// meanwhile.
class ByteView {
 public:
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteView(const Bytes& b) : data_(b.data()), size_(b.size()) {}

  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  // Subtracting instead of adding offset + n avoids wraparound for huge values, and the first test
  // keeps the subtraction from going below 0. With size 10, offset 8 admits n = 2 but not 3.
  bool Has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
  // Each returns 0 past the end; callers check Has first where a short buffer matters.
  uint32_t U8(size_t o) const { return Has(o, 1) ? data_[o] : 0; }
  uint32_t LE16(size_t o) const { return Has(o, 2) ? data_[o] | (data_[o + 1] << 8) : 0; }
  uint32_t BE16(size_t o) const { return Has(o, 2) ? (data_[o] << 8) | data_[o + 1] : 0; }
  // All four bytes are checked together, so three remaining bytes give 0, not a partial number.
  uint32_t LE32(size_t o) const { return Has(o, 4) ? LE16(o) | (LE16(o + 2) << 16) : 0; }
  uint32_t BE32(size_t o) const { return Has(o, 4) ? (BE16(o) << 16) | BE16(o + 2) : 0; }
  int32_t SLE32(size_t o) const { return static_cast<int32_t>(LE32(o)); }
  int16_t SBE16(size_t o) const { return static_cast<int16_t>(BE16(o)); }
  int16_t SLE16(size_t o) const { return static_cast<int16_t>(LE16(o)); }
  // Compares without the terminator, so text may be followed by anything.
  bool Match(size_t o, const char* text) const {
    size_t n = std::strlen(text);
    return Has(o, n) && std::memcmp(data_ + o, text, n) == 0;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

inline void PutLE16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first: 0x12345678 is appended as 78 56 34 12.
inline void PutLE32(Bytes& b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
inline void PutBE16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
// Appends the characters alone, with no length or terminator.
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

}  // namespace kv::imaging
