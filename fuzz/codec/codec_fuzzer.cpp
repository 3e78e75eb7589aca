// Header validation and the built-in decoders (BI_RGB, bit fields, RLE4, RLE8).
// Input: a 40-byte BITMAPINFOHEADER, a 16-bit count of the bytes after it that belong to the
// format (colour table, masks), those bytes, a 16-bit length of a key frame, the key frame,
// and then a delta frame drawn over it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER) + 2) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (h.biCompression > BI_BITFIELDS) return 0;  // the built-in forms only
  size_t pos = sizeof h;
  const size_t extra = data[pos] | (data[pos + 1] << 8);
  pos += 2;
  if (extra > size - pos) return 0;
  // The format as a caller holds it: header and table in one block.
  std::vector<uint8_t> format(sizeof h + extra);
  std::memcpy(format.data(), &h, sizeof h);
  std::memcpy(format.data() + sizeof h, data + pos, extra);
  pos += extra;
  // Keep each run fast: the frame cap itself is tested elsewhere.
  const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  if (int64_t{h.biWidth} * height > (1 << 16)) return 0;

  for (bool want24 : {false, true}) {
    auto d =
        kv::codec::FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(format.data()), format.size(), want24);
    if (!d) continue;
    std::vector<uint8_t> out(d->Output()->biSizeImage);
    size_t p = pos;
    size_t keyLen = 0;
    if (p + 2 <= size) {
      keyLen = data[p] | (data[p + 1] << 8);
      p += 2;
    }
    keyLen = std::min(keyLen, size - p);
    // Exact-size copies, so that any read past a frame is caught.
    std::vector<uint8_t> key(data + p, data + p + keyLen);
    std::vector<uint8_t> delta(data + p + keyLen, data + size);
    d->Decode(key.data(), key.size(), true, out.data());
    d->Decode(delta.data(), delta.size(), false, out.data());
  }
  return 0;
}
