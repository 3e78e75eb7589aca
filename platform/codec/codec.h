// Video frame decoders and encoders: the built-in DIB forms (BI_RGB, RLE4, RLE8) and the AVI
// codecs of the allow-list through FFmpeg's libavcodec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/dib.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"

namespace kv::codec {

// Largest frame a decoder or encoder accepts, checked before any codec opens.
inline constexpr LONG kMaxFrameDim = 8192;
inline constexpr size_t kMaxFrameBytes = size_t{256} << 20;

// Decodes the frames of one stream format. Output is a packed DIB header (plus colour table) in
// BI_RGB bottom-up form: BI_RGB input keeps its depth unless want24; RLE4/RLE8 become 4/8-bit
// BI_RGB with the same palette (24-bit if want24); every compressed format becomes 24-bit.
class FrameDecoder {
 public:
  // inSize: bytes available at `in` (header plus colour table). nullptr when the format is
  // unsupported, invalid or larger than the frame cap.
  static std::unique_ptr<FrameDecoder> Open(const BITMAPINFOHEADER* in, size_t inSize, bool want24 = false);
  virtual ~FrameDecoder();

  virtual const BITMAPINFOHEADER* Output() const = 0;  // header + colour table
  virtual size_t OutputSize() const = 0;               // header + colour table + bits
  // Writes Output()->biSizeImage bytes to outBits; false on corrupt or short data (what could
  // be drawn is still written). RLE delta frames draw over the previous frame, which the decoder
  // keeps; an empty RLE delta frame repeats it. Compressed formats answer an empty frame, or a
  // frame a reordering decoder holds back, with the last decoded frame (false before the first).
  // BI_RGB frames must hold the whole padded image.
  virtual bool Decode(const void* data, size_t size, bool keyFrame, void* outBits) = 0;
};

// Encodes frames of 8-bit (with palette), 16-bit or 24-bit BI_RGB bottom-up input.
class FrameEncoder {
 public:
  // fccHandler (any case): 0 or 'DIB ' for uncompressed, 'MJPG', 'MSVC' (or 'CRAM'), 'cvid'.
  // quality 0..10000 (anything else: 7500); keyEvery: a key frame every that many frames (0 or 1:
  // every frame). nullptr when the compressor is missing or refuses the frame size (Video 1 needs
  // multiples of 4).
  static std::unique_ptr<FrameEncoder> Open(DWORD fccHandler, const BITMAPINFOHEADER* in, size_t inSize, LONG quality,
                                            LONG keyEvery);
  virtual ~FrameEncoder();

  virtual const BITMAPINFOHEADER* Output() const = 0;  // the stream format written
  virtual size_t OutputSize() const = 0;               // header + colour table (the stream format)
  // Encodes one frame of the input format (its padded rows, bottom-up); out receives the
  // compressed frame, keyFrame whether it is a key frame. Uncompressed output is a copy.
  virtual bool Encode(const void* bits, std::vector<uint8_t>& out, bool& keyFrame) = 0;
};

struct CompressorInfo {
  DWORD fccHandler;
  std::string name;
};
// Uncompressed first, then the compressors whose libavcodec encoder exists at run time.
std::vector<CompressorInfo> ListCompressors();

}  // namespace kv::codec
