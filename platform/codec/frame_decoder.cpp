/*
 * Chooses the decoder for a stream and builds the output headers. Open has the header checked
 * first, then applies the frame cap, and only then dispatches on biCompression, so each opener
 * receives a validated layout. MakeDibHeader serves the openers, which hand its result to their
 * decoder.
 */
#include <cstring>

#include "platform/codec/codec.h"
#include "platform/codec/decoders.h"

namespace kv::codec {

FrameDecoder::~FrameDecoder() = default;

std::vector<uint8_t> MakeDibHeader(LONG width, LONG height, int bitCount, const RGBQUAD* colors, size_t count) {
  std::vector<uint8_t> out(sizeof(BITMAPINFOHEADER) + count * sizeof(RGBQUAD));
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  // Padded size: 5 by 2 pixels at 24 bits give a stride of 16 and 32 bytes in total.
  h.biSizeImage = static_cast<DWORD>(DibStride(width, bitCount) * static_cast<size_t>(height));
  h.biClrUsed = static_cast<DWORD>(count);
  std::memcpy(out.data(), &h, sizeof h);
  if (count) std::memcpy(out.data() + sizeof h, colors, count * sizeof(RGBQUAD));
  return out;
}

std::unique_ptr<FrameDecoder> FrameDecoder::Open(const BITMAPINFOHEADER* in, size_t inSize, bool want24) {
  const auto layout = CheckDibHeader(in, inSize);
  if (!layout) return nullptr;
  // The largest output any decoder produces is 24 or 32 bits per pixel.
  if (DibStride(layout->width, 32) * static_cast<size_t>(layout->height) > kMaxFrameBytes) return nullptr;
  switch (in->biCompression) {
    case BI_RGB:
    case BI_BITFIELDS:
      return OpenDibDecoder(in, inSize, *layout, want24);
    case BI_RLE4:
    case BI_RLE8:
      return OpenRleDecoder(in, *layout, want24);
    // Every other code lands here; want24 is not passed on, since this path's output is 24-bit
    // anyway.
    default:
      return OpenAvDecoder(in, inSize, *layout);
  }
}

}  // namespace kv::codec
