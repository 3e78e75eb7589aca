// Frame encoders: uncompressed copies and the classic AVI compressors through libavcodec.
#include <array>
#include <cstring>
#include <vector>

#include "platform/codec/av_util.h"
#include "platform/codec/codec.h"
#include "platform/codec/dib_layout.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace kv::codec {

FrameEncoder::~FrameEncoder() = default;

namespace {

constexpr DWORD kUncompressed = mmioFOURCC('D', 'I', 'B', ' ');
constexpr LONG kDefaultQuality = 7500;

// The compressors offered for saving, with the codes their frames are labelled with.
struct AvEncoder {
  DWORD fccHandler;   // what callers choose
  DWORD compression;  // biCompression of the frames written
  AVCodecID codec;
  AVPixelFormat pixels;
  // Depth announced in the output header; the depth of the caller's input is kept in DibLayout.
  int bitCount;
  const char* name;
};
// ListCompressors reports entries in this order, after the uncompressed one.
const AvEncoder kEncoders[] = {
    {mmioFOURCC('M', 'J', 'P', 'G'), mmioFOURCC('M', 'J', 'P', 'G'), AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ422P, 24,
     "Motion JPEG"},
    {mmioFOURCC('M', 'S', 'V', 'C'), mmioFOURCC('M', 'S', 'V', 'C'), AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_RGB555LE, 16,
     "Microsoft Video 1"},
    {mmioFOURCC('c', 'v', 'i', 'd'), mmioFOURCC('c', 'v', 'i', 'd'), AV_CODEC_ID_CINEPAK, AV_PIX_FMT_RGB24, 24,
     "Cinepak"},
};

// Both sides are upper-cased, so the lower-case 'cvid' entry matches any spelling. 'CRAM' is
// mapped to 'MSVC' first and so shares its entry. The result points into the static table, and
// nullptr means no match.
const AvEncoder* FindEncoder(DWORD fcc) {
  DWORD key = UpperFourcc(fcc);
  if (key == mmioFOURCC('C', 'R', 'A', 'M')) key = mmioFOURCC('M', 'S', 'V', 'C');
  for (const AvEncoder& e : kEncoders) {
    if (UpperFourcc(e.fccHandler) == key) return &e;
  }
  return nullptr;
}

const BITMAPINFOHEADER* AsHeader(const std::vector<uint8_t>& b) {
  return reinterpret_cast<const BITMAPINFOHEADER*>(b.data());
}

// Passes frames through unchanged. Its format is the caller's header cut down to a plain
// BITMAPINFOHEADER with the colour table moved up directly behind it.
class CopyEncoder final : public FrameEncoder {
 public:
  CopyEncoder(const BITMAPINFOHEADER* in, const DibLayout& l) : bytes_(l.imageBytes) {
    format_.resize(sizeof(BITMAPINFOHEADER) + l.colors * sizeof(RGBQUAD));
    BITMAPINFOHEADER h = *in;
    // The copied fields may come from a longer header whose extra bytes are not kept, so biSize
    // must be reset for readers to find the table at byte 40.
    h.biSize = sizeof h;
    h.biSizeImage = static_cast<DWORD>(l.imageBytes);
    h.biClrUsed = static_cast<DWORD>(l.colors);
    std::memcpy(format_.data(), &h, sizeof h);
    // Reads from biSize onwards in the source, which may lie beyond byte 40.
    std::memcpy(format_.data() + sizeof h, reinterpret_cast<const uint8_t*>(in) + l.tableOffset,
                l.colors * sizeof(RGBQUAD));
  }
  const BITMAPINFOHEADER* Output() const override { return AsHeader(format_); }
  size_t OutputSize() const override { return format_.size(); }
  bool Encode(const void* bits, std::vector<uint8_t>& out, bool& keyFrame) override {
    if (bits == nullptr) return false;
    const auto* p = static_cast<const uint8_t*>(bits);
    // No length comes with bits, so the caller must supply the full padded image of bytes_ bytes.
    out.assign(p, p + bytes_);
    keyFrame = true;
    return true;
  }

 private:
  std::vector<uint8_t> format_;
  size_t bytes_;
};

// Takes one frame through three stages: ToTopDownBgr fills rgb_, swscale converts it into frame_,
// and the codec turns that into packet_. Init must have returned true before Output or Encode is
// used. The object owns the four libav pointers.
class LibavEncoder final : public FrameEncoder {
 public:
  LibavEncoder(const DibLayout& l, const AvEncoder& e) : l_(l), e_(e) {}
  // Each of these calls accepts a null pointer, so an object whose Init stopped halfway is
  // released correctly too.
  ~LibavEncoder() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
  }

  // The order matters: the context is configured before avcodec_open2 reads it, and the frame's
  // format and size are set before av_frame_get_buffer allocates by them. After false the object
  // is fit only for destruction.
  bool Init(const BITMAPINFOHEADER* in, LONG quality, LONG keyEvery) {
    if (l_.bitCount <= 8) {
      std::memcpy(palette_.data(), reinterpret_cast<const uint8_t*>(in) + l_.tableOffset, l_.colors * sizeof(RGBQUAD));
    }
    const AVCodec* codec = avcodec_find_encoder(e_.codec);
    if (codec == nullptr) return false;
    ctx_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!ctx_ || !frame_ || !packet_) return false;
    ctx_->width = l_.width;
    ctx_->height = l_.height;
    ctx_->pix_fmt = e_.pixels;
    ctx_->time_base = AVRational{1, 25};
    // A single thread, with B-frames turned off below, stops the codec from delaying output;
    // Encode expects a packet straight after each frame.
    ctx_->thread_count = 1;
    ctx_->thread_type = 0;
    // Clamps to 1..10000, so 0 and negative values make every frame a key frame.
    const int interval = keyEvery > 1 ? (keyEvery > 10000 ? 10000 : keyEvery) : 1;
    ctx_->gop_size = interval;
    // Video 1 starts a key frame once keyint_min frames have passed since the last one.
    ctx_->keyint_min = e_.codec == AV_CODEC_ID_MSVIDEO1 ? interval - 1 : interval;
    ctx_->max_b_frames = 0;
    if (quality < 0 || quality > 10000) quality = kDefaultQuality;
    if (e_.codec == AV_CODEC_ID_MJPEG) {
      // 10000 is the finest quantiser scale (2), 0 the coarsest (31).
      qscale_ = 31 - (quality * 29 + 5000) / 10000;
      ctx_->flags |= AV_CODEC_FLAG_QSCALE;
      ctx_->global_quality = qscale_ * FF_QP2LAMBDA;
      ctx_->color_range = AVCOL_RANGE_JPEG;
    }
    if (avcodec_open2(ctx_, codec, nullptr) != 0) return false;
    frame_->format = e_.pixels;
    frame_->width = l_.width;
    frame_->height = l_.height;
    if (av_frame_get_buffer(frame_, 0) != 0) return false;
    // Source and target sizes are equal, so this converts the pixel format without rescaling.
    sws_ = sws_getContext(l_.width, l_.height, AV_PIX_FMT_BGR24, l_.width, l_.height, e_.pixels, SWS_BICUBIC, nullptr,
                          nullptr, nullptr);
    if (!sws_) return false;
    rgb_.resize(static_cast<size_t>(l_.width) * 3 * static_cast<size_t>(l_.height));

    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = l_.width;
    h.biHeight = l_.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(e_.bitCount);
    h.biCompression = e_.compression;
    // Uses padded 24-bit rows whatever bitCount says; actual compressed frames vary in length.
    h.biSizeImage = static_cast<DWORD>(DibStride(l_.width, 24) * static_cast<size_t>(l_.height));
    format_.resize(sizeof h);
    std::memcpy(format_.data(), &h, sizeof h);
    return true;
  }

  const BITMAPINFOHEADER* Output() const override { return AsHeader(format_); }
  size_t OutputSize() const override { return format_.size(); }

  bool Encode(const void* bits, std::vector<uint8_t>& out, bool& keyFrame) override {
    if (bits == nullptr) return false;
    ToTopDownBgr(static_cast<const uint8_t*>(bits));
    // The codec may still hold a reference to the previous frame's buffer, in which case this
    // gives the frame a new one before it is overwritten.
    if (av_frame_make_writable(frame_) != 0) return false;
    const uint8_t* src[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    // rgb_ rows are packed without padding, unlike DIB rows.
    const int srcStride[4] = {l_.width * 3, 0, 0, 0};
    sws_scale(sws_, src, srcStride, 0, l_.height, frame_->data, frame_->linesize);
    // Timestamps must rise from frame to frame; one tick of time_base per frame does that.
    frame_->pts = pts_++;
    // Leaves the choice of key or delta frame to the codec, guided by the interval set in Init.
    frame_->pict_type = AV_PICTURE_TYPE_NONE;
    if (qscale_) frame_->quality = qscale_ * FF_QP2LAMBDA;
    if (avcodec_send_frame(ctx_, frame_) != 0) return false;
    // One frame in must give one packet out; a codec asking for more input counts as failure here.
    if (avcodec_receive_packet(ctx_, packet_) != 0) return false;
    // The bytes are copied out before the unref below releases them.
    out.assign(packet_->data, packet_->data + packet_->size);
    keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(packet_);
    return true;
  }

 private:
  // Widens 8-bit and 5-5-5 input and turns it top-down, the order libav's encoders read.
  void ToTopDownBgr(const uint8_t* bits) {
    const size_t w = static_cast<size_t>(l_.width);
    for (LONG y = 0; y < l_.height; ++y) {
      // Input rows run bottom-up, so with height 3 the top output row reads stored row 2.
      const uint8_t* s = bits + static_cast<size_t>(l_.height - 1 - y) * l_.stride;
      uint8_t* d = rgb_.data() + static_cast<size_t>(y) * w * 3;
      if (l_.bitCount == 24) {
        std::memcpy(d, s, w * 3);
      } else if (l_.bitCount == 16) {
        for (size_t x = 0; x < w; ++x, d += 3) {
          const unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
          auto widen = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
          d[0] = widen(v & 31), d[1] = widen((v >> 5) & 31), d[2] = widen((v >> 10) & 31);
        }
      } else {
        for (size_t x = 0; x < w; ++x, d += 3) {
          // Any byte is a valid index into the 256 entries; those past the input's table are zero
          // and give black.
          const RGBQUAD& c = palette_[s[x]];
          d[0] = c.rgbBlue, d[1] = c.rgbGreen, d[2] = c.rgbRed;
        }
      }
    }
  }

  DibLayout l_;
  AvEncoder e_;
  // 0 means the codec does not use a quantiser scale.
  int qscale_ = 0;
  int64_t pts_ = 0;
  std::array<RGBQUAD, 256> palette_{};
  std::vector<uint8_t> rgb_;  // the frame as top-down BGR24 rows
  std::vector<uint8_t> format_;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
};

}  // namespace

// Cheap checks come first, then the uncompressed case, which needs no codec. Top-down input is
// refused because CopyEncoder would pass its row order on and ToTopDownBgr would turn it upside
// down.
std::unique_ptr<FrameEncoder> FrameEncoder::Open(DWORD fccHandler, const BITMAPINFOHEADER* in, size_t inSize,
                                                 LONG quality, LONG keyEvery) {
  const auto l = CheckDibHeader(in, inSize);
  if (!l || l->topDown || in->biCompression != BI_RGB) return nullptr;
  if (l->bitCount != 8 && l->bitCount != 16 && l->bitCount != 24) return nullptr;
  // Measured at 32 bits whatever the input depth: 8192 by 8192 gives 268435456 bytes, exactly the
  // cap, which still passes.
  if (DibStride(l->width, 32) * static_cast<size_t>(l->height) > kMaxFrameBytes) return nullptr;
  if (fccHandler == 0 || UpperFourcc(fccHandler) == kUncompressed) return std::make_unique<CopyEncoder>(in, *l);
  const AvEncoder* e = FindEncoder(fccHandler);
  if (e == nullptr) return nullptr;
  QuietAvLog();
  auto enc = std::make_unique<LibavEncoder>(*l, *e);
  // On failure enc goes out of scope and its destructor frees whatever Init had allocated.
  if (!enc->Init(in, quality, keyEvery)) return nullptr;
  return enc;
}

// Each fccHandler returned can be given back to FrameEncoder::Open. Codecs are looked up on every
// call, so the list reflects the libavcodec in use.
std::vector<CompressorInfo> ListCompressors() {
  std::vector<CompressorInfo> list{{kUncompressed, "Full Frames (Uncompressed)"}};
  for (const AvEncoder& e : kEncoders) {
    if (avcodec_find_encoder(e.codec) != nullptr) list.push_back({e.fccHandler, e.name});
  }
  return list;
}

}  // namespace kv::codec
