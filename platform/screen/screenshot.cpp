/*
 * Turns a surface into the bytes of a PNG or BMP picture in memory and then writes them to disk in
 * one go. Both encoders read each pixel as a device value and pass it through ToRgb, so mono,
 * indexed and true-colour surfaces come out as the same 24-bit RGB. An encoder that cannot produce
 * a picture returns no bytes, and WriteFile turns that into false before it opens the file.
 */
#include "platform/screen/screenshot.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/screen/screen.h"

namespace kv::screen {
namespace {

// PNG stores its numbers high byte first: 0x01020304 goes out as 01 02 03 04.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// BMP stores its numbers low byte first; only the lowest `bytes` bytes are written, so 3780
// (0x0EC4) in four bytes is C4 0E 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PngChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so its start is noted after the
  // length has gone out.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBE32(out, static_cast<uint32_t>(crc));
}

bool WriteFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  // Returning before fopen keeps an existing file from being truncated when encoding failed.
  if (bytes.empty()) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  // The result of fclose is dropped by the smart pointer, so flushing here is what reports a write
  // error still held in the buffer.
  return std::fflush(f.get()) == 0;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Surface& s) {
  const int w = s.Width(), h = s.Height();
  if (w <= 0 || h <= 0) return {};
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with its own filter byte, which is the 1 in the reserve above: a 2 x 2
    // picture gives 2 x (1 + 6) = 14 raw bytes.
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = s.ToRgb(s.Get(x, y));
      raw.push_back(static_cast<uint8_t>(rgb >> 16));
      raw.push_back(static_cast<uint8_t>(rgb >> 8));
      raw.push_back(static_cast<uint8_t>(rgb));
    }
  }
  // compress2 reads packedSize as the room available and overwrites it with the size used, hence
  // the resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(w));
  PutBE32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  PngChunk(out, "IHDR", ihdr);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> EncodeBmp(const Surface& s) {
  const int w = s.Width(), h = s.Height();
  if (w <= 0 || h <= 0) return {};
  // Rows are rounded up to four bytes: 5 pixels are 120 bits, rounded to 128, so 16 bytes with one
  // of padding.
  const uint32_t rowBytes = static_cast<uint32_t>(WIDTHBYTES(w * 24));
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
  std::vector<uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after them.
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutLE(out, 54 + imageBytes, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);
  PutLE(out, static_cast<uint32_t>(w), 4);
  PutLE(out, static_cast<uint32_t>(h), 4);
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, BI_RGB, 4);
  PutLE(out, imageBytes, 4);
  PutLE(out, 3780, 4);  // 96 dpi
  PutLE(out, 3780, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  // The positive height written above means bottom-up rows, so the last row goes first.
  for (int y = h - 1; y >= 0; --y) {
    size_t start = out.size();
    // The low three bytes of 0x00RRGGBB, lowest first, give the blue, green, red order that BMP
    // expects.
    for (int x = 0; x < w; ++x) PutLE(out, s.ToRgb(s.Get(x, y)), 3);
    out.resize(start + rowBytes, 0);
  }
  return out;
}

bool WritePng(const Surface& surface, const std::string& path) { return WriteFile(EncodePng(surface), path); }
bool WriteBmp(const Surface& surface, const std::string& path) { return WriteFile(EncodeBmp(surface), path); }

bool SaveScreenshot(const std::string& path) {
  std::shared_ptr<Surface> s = GetSurface();
  // A path shorter than four characters gives an empty extension and so a PNG.
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".bmp" ? WriteBmp(*s, path) : WritePng(*s, path);
}

}  // namespace kv::screen
