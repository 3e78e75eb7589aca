/*
 * Turns an icon or cursor resource into top-down arrays of colours and mask bits. LoadIconBitmap
 * finds the image, through its group when there is one, and passes a copy of the bytes to
 * DecodeIconImage, which checks the header and total size before it reads a pixel. A false result
 * can still leave a cursor's hot spot written.
 */
#include "platform/user/icon_image.h"

#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"

namespace kv::user {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24); }

// The resource's bytes; empty when missing.
std::vector<uint8_t> ResourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type) {
  HRSRC res = FindResource(instance, name, type);
  if (!res) return {};
  HGLOBAL h = LoadResource(instance, res);
  const void* p = h ? LockResource(h) : nullptr;
  std::vector<uint8_t> bytes;
  if (p) bytes.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + SizeofResource(instance, res));
  if (h) {
    UnlockResource(h);
    FreeResource(h);
  }
  return bytes;
}

}  // namespace

bool DecodeIconImage(const uint8_t* data, size_t size, bool cursor, IconBitmap* out) {
  // A cursor image has its hot spot in front of the bitmap header; skipping it makes the later
  // offsets the same for both kinds.
  if (cursor) {
    if (size < 4) return false;
    out->hotSpot = POINT{U16(data), U16(data + 2)};
    data += 4;
    size -= 4;
  }
  if (size < 40 || U32(data) < 40 || U32(data) > size) return false;
  const int32_t w = static_cast<int32_t>(U32(data + 4));
  // The stored height counts colour and mask rows together: 64 means an image 32 high.
  const int32_t h2 = static_cast<int32_t>(U32(data + 8));
  const int bpp = U16(data + 14);
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || (h2 & 1) || U32(data + 16) != 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int h = h2 / 2;
  size_t colors = bpp <= 8 ? U32(data + 32) : 0;
  // Zero stands for a full table, so 4 bits per pixel gives 16 entries.
  if (bpp <= 8 && (colors == 0 || colors > (1u << bpp))) colors = 1u << bpp;
  const size_t table = U32(data);
  // Rows are padded to 4 bytes: 20 pixels at 4 bits are 80 bits, which take 12 bytes.
  const size_t colorStride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  const size_t bits = table + colors * 4;
  const size_t maskAt = bits + colorStride * h;
  // The mask comes last, so this one check bounds every row and table read below.
  if (maskAt + maskStride * h > size) return false;
  out->width = w;
  out->height = h;
  out->color.assign(static_cast<size_t>(w) * h, 0);
  out->mask.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom up: with h = 32, y = 0 reads stored row 31.
    const uint8_t* row = data + bits + colorStride * (h - 1 - y);
    const uint8_t* mrow = data + maskAt + maskStride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      COLORREF c;
      if (bpp <= 8) {
        const size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel is in the high bits: at 4 bits, x = 2 is the upper half of row[1] and
        // x = 3 the lower. An index past a shortened table becomes black.
        const size_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        const uint8_t* q = index < colors ? data + table + index * 4 : nullptr;
        c = q ? RGB(q[2], q[1], q[0]) : 0;
      } else {
        const uint8_t* q = row + static_cast<size_t>(x) * (bpp / 8);
        c = RGB(q[2], q[1], q[0]);
      }
      out->color[static_cast<size_t>(y) * w + x] = c;
      out->mask[static_cast<size_t>(y) * w + x] = (mrow[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

bool LoadIconBitmap(HINSTANCE instance, const std::string& name, bool cursor, IconBitmap* out) {
  if (!instance || name.empty()) return false;
  LPCSTR resName = name.c_str();
  // A group names its first image by number.
  std::vector<uint8_t> group = ResourceBytes(instance, resName, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  std::vector<uint8_t> image;
  // The count is at offset 4 and the first 14-byte entry starts at 6 with its image number 12
  // bytes in. A missing, short or empty group falls back to an image of the same name.
  if (group.size() >= 6 + 14 && U16(group.data() + 4) > 0)
    image = ResourceBytes(instance, MAKEINTRESOURCE(U16(group.data() + 6 + 12)), cursor ? RT_CURSOR : RT_ICON);
  else
    image = ResourceBytes(instance, resName, cursor ? RT_CURSOR : RT_ICON);
  return !image.empty() && DecodeIconImage(image.data(), image.size(), cursor, out);
}

}  // namespace kv::user
