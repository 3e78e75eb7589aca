// Top-down DIBs (a negative biHeight) are taken by the handlers as their bottom-up form.
#pragma once

#include <cstring>
#include <vector>

#include "platform/kernel/windef.h"

// The rows of an image in the other order: `rows` rows of `stride` bytes.
inline std::vector<BYTE> ReversedRows(const void* bits, DWORD stride, DWORD rows) {
  std::vector<BYTE> out(static_cast<size_t>(stride) * rows);
  const auto* src = static_cast<const BYTE*>(bits);
  for (DWORD y = 0; y < rows; ++y)
    std::memcpy(out.data() + static_cast<size_t>(rows - 1 - y) * stride, src + static_cast<size_t>(y) * stride, stride);
  return out;
}
