// CMDib's own checks of stream formats and frame bits. Input: a 4-byte little-endian length L,
// then L bytes of BITMAPINFO (header and colour table), then the bits.
#include <cstdint>
#include <cstring>
#include <vector>

#include "handlers/filmstrip/cmdib/CMDib.h"

namespace {

constexpr long long kMaxPixels = 1 << 20;

bool Small(const BITMAPINFOHEADER& h) {
  long long w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  return w * ht <= kMaxPixels;
}

void Exercise(CMDib& d) {
  for (WORD bits : {24, 8, 1, 16, 32, 4}) {
    if (!d.NewColourResolution(bits)) return;
    if (d.SizeImage() != static_cast<DWORD>(d.ScanLineWidth()) * static_cast<DWORD>(d.Height())) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t infoLen = data[0] | (data[1] << 8) | (size_t{data[2]} << 16);
  data += 4;
  size -= 4;
  if (infoLen < sizeof(BITMAPINFOHEADER) || infoLen > size) return 0;
  std::vector<uint8_t> info(data, data + infoLen);  // exactly as long as given
  const uint8_t* bits = data + infoLen;
  size_t bitsLen = size - infoLen;
  BITMAPINFOHEADER h;
  std::memcpy(&h, info.data(), sizeof h);
  if (!Small(h)) return 0;
  const auto* lpbi = reinterpret_cast<const BITMAPINFO*>(info.data());

  CMDib d;
  if (d.Size(lpbi, static_cast<DWORD>(infoLen))) {
    if (!d.Valid()) __builtin_trap();
    std::vector<uint8_t> frame(bits, bits + bitsLen);
    if (d.Set(frame.data(), static_cast<DWORD>(frame.size())) == AVIERR_OK) Exercise(d);
  }

  // The constructor reads the caller's table as the caller's header counts it, and a whole
  // image of bits: only inputs that hold both are given to it.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > infoLen || h.biBitCount == 0 || h.biBitCount > 32 ||
      h.biWidth <= 0)
    return 0;
  unsigned long long entries = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  if (h.biSize + 4 * entries > infoLen) return 0;
  long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  unsigned long long image = ((static_cast<unsigned long long>(h.biWidth) * h.biBitCount + 31) / 32) * 4 * height;
  if (image > bitsLen) return 0;
  std::vector<uint8_t> exact(bits, bits + image);
  CMDib c(lpbi, exact.data());
  if (c.Valid()) Exercise(c);
  return 0;
}
