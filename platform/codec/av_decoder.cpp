// Compressed AVI video through libavcodec (or plain libswscale for the raw YUV forms), converted
// to bottom-up BGR24 at the stream's frame size.
#include <cstring>
#include <vector>

#include "platform/codec/av_util.h"
#include "platform/codec/decoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace kv::codec {

namespace {

// The allow-list of compressed formats. Raw YUV forms need no decoder: `raw` names their layout.
struct AvFormat {
  // Must be in upper case, because FindFormat compares it with the upper-cased code of the stream.
  const char* fourcc;
  // AV_CODEC_ID_NONE marks a raw form, which goes through DecodeRaw and needs no libavcodec
  // context.
  AVCodecID codec;
  AVPixelFormat raw;
  bool swapChroma;  // YV12 stores V before U
};
// Several codes can share one decoder. A compressed entry has no layout here, since the decoded
// frame carries its own pixel format.
constexpr AvFormat kFormats[] = {
    {"MJPG", AV_CODEC_ID_MJPEG, AV_PIX_FMT_NONE, false},    {"MSVC", AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_NONE, false},
    {"CRAM", AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_NONE, false}, {"WHAM", AV_CODEC_ID_MSVIDEO1, AV_PIX_FMT_NONE, false},
    {"CVID", AV_CODEC_ID_CINEPAK, AV_PIX_FMT_NONE, false},  {"RT21", AV_CODEC_ID_INDEO2, AV_PIX_FMT_NONE, false},
    {"IV31", AV_CODEC_ID_INDEO3, AV_PIX_FMT_NONE, false},   {"IV32", AV_CODEC_ID_INDEO3, AV_PIX_FMT_NONE, false},
    {"IV41", AV_CODEC_ID_INDEO4, AV_PIX_FMT_NONE, false},   {"IV50", AV_CODEC_ID_INDEO5, AV_PIX_FMT_NONE, false},
    {"DVSD", AV_CODEC_ID_DVVIDEO, AV_PIX_FMT_NONE, false},  {"HFYU", AV_CODEC_ID_HUFFYUV, AV_PIX_FMT_NONE, false},
    {"XVID", AV_CODEC_ID_MPEG4, AV_PIX_FMT_NONE, false},    {"DIVX", AV_CODEC_ID_MPEG4, AV_PIX_FMT_NONE, false},
    {"DX50", AV_CODEC_ID_MPEG4, AV_PIX_FMT_NONE, false},    {"FMP4", AV_CODEC_ID_MPEG4, AV_PIX_FMT_NONE, false},
    {"MP4V", AV_CODEC_ID_MPEG4, AV_PIX_FMT_NONE, false},    {"H264", AV_CODEC_ID_H264, AV_PIX_FMT_NONE, false},
    {"X264", AV_CODEC_ID_H264, AV_PIX_FMT_NONE, false},     {"AVC1", AV_CODEC_ID_H264, AV_PIX_FMT_NONE, false},
    {"YUY2", AV_CODEC_ID_NONE, AV_PIX_FMT_YUYV422, false},  {"UYVY", AV_CODEC_ID_NONE, AV_PIX_FMT_UYVY422, false},
    {"YV12", AV_CODEC_ID_NONE, AV_PIX_FMT_YUV420P, true},   {"I420", AV_CODEC_ID_NONE, AV_PIX_FMT_YUV420P, false},
    {"IYUV", AV_CODEC_ID_NONE, AV_PIX_FMT_YUV420P, false},
};

const AvFormat* FindFormat(DWORD compression) {
  const DWORD key = UpperFourcc(compression);
  for (const AvFormat& f : kFormats) {
    if (mmioFOURCC(f.fourcc[0], f.fourcc[1], f.fourcc[2], f.fourcc[3]) == key) return &f;
  }
  // A code outside the table gives null, and OpenAvDecoder then opens nothing.
  return nullptr;
}

constexpr size_t kMaxExtradata = 1 << 20;
// The limit keeps a packet's size within the int that AVPacket uses.
constexpr size_t kMaxPacket = size_t{256} << 20;

// Init must succeed before Decode is called. Input goes through DecodeRaw or DecodePacket to
// Convert, which writes the picture into last_, and Decode copies last_ to the caller. Because
// last_ survives between calls, it can stand in for a frame that is dropped, delayed or broken.
class AvDecoder final : public FrameDecoder {
 public:
  AvDecoder(const DibLayout& l, const AvFormat& f) : l_(l), format_(f) {
    header_ = MakeDibHeader(l.width, l.height, 24, nullptr, 0);
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    outStride_ = DibStride(l.width, 24);
  }
  // These calls accept null, so an object whose Init stopped halfway is released the same way.
  // Freeing the codec context also frees its extradata.
  ~AvDecoder() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
  }

  bool Init(const BITMAPINFOHEADER* in, size_t inSize) {
    // Zero bytes are black in BGR24, so that is what the caller gets if no picture has been
    // decoded yet.
    last_.assign(Output()->biSizeImage, 0);
    if (format_.codec == AV_CODEC_ID_NONE) return true;
    const AVCodec* codec = avcodec_find_decoder(format_.codec);
    if (codec == nullptr) return false;
    ctx_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!ctx_ || !frame_ || !packet_) return false;
    ctx_->width = l_.width;
    ctx_->height = l_.height;
    ctx_->coded_width = l_.width;
    ctx_->coded_height = l_.height;
    // Compressed data can state its own picture size; the decoder refuses one with more pixels
    // than this.
    ctx_->max_pixels = static_cast<int64_t>(kMaxFrameDim) * kMaxFrameDim;
    // One thread avoids the extra delay of frame threading, where a picture comes out several
    // packets late.
    ctx_->thread_count = 1;
    ctx_->thread_type = 0;
    // The code goes in as the stream has it, not upper-cased; some decoders use it to tell
    // variants of a codec apart.
    ctx_->codec_tag = in->biCompression;
    ctx_->bits_per_coded_sample = in->biBitCount;
    // Codec setup data follows the 40-byte header: inside a larger biSize, or after it for
    // formats without a colour table.
    const size_t end = l_.bitCount > 8 ? inSize : in->biSize;
    // A 24-bit format with inSize 60 has 20 bytes of setup data. An 8-bit one with biSize 40 has
    // none here, as what follows its header is the colour table.
    if (end > sizeof(BITMAPINFOHEADER)) {
      const size_t n = end - sizeof(BITMAPINFOHEADER);
      if (n > kMaxExtradata) return false;
      // The context takes ownership, so the memory must come from libavutil's allocator. The zero
      // padding is required because bitstream readers may read past the end.
      ctx_->extradata = static_cast<uint8_t*>(av_mallocz(n + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!ctx_->extradata) return false;
      std::memcpy(ctx_->extradata, reinterpret_cast<const uint8_t*>(in) + sizeof(BITMAPINFOHEADER), n);
      ctx_->extradata_size = static_cast<int>(n);
    }
    if (l_.bitCount <= 8 && l_.colors > 0) {
      // The palette has 256 entries of 4 bytes. A 16-colour table fills the first 64 bytes and the
      // other entries stay black.
      palette_.assign(AVPALETTE_SIZE, 0);
      std::memcpy(palette_.data(), reinterpret_cast<const uint8_t*>(in) + l_.tableOffset, l_.colors * sizeof(RGBQUAD));
      // The fourth byte of an RGBQUAD is reserved, but libavcodec takes it as alpha, so it is set
      // to opaque.
      for (size_t i = 0; i < 256; ++i) palette_[i * 4 + 3] = 0xFF;
    }
    // The fields above must be set before this call, because the decoder reads them while it
    // opens.
    return avcodec_open2(ctx_, codec, nullptr) == 0;
  }

  const BITMAPINFOHEADER* Output() const override { return reinterpret_cast<const BITMAPINFOHEADER*>(header_.data()); }
  size_t OutputSize() const override { return header_.size() + Output()->biSizeImage; }

  // outBits must have room for biSizeImage bytes. The result tells whether the picture can be
  // used, not whether it is new.
  bool Decode(const void* data, size_t size, bool keyFrame, void* outBits) override {
    auto* out = static_cast<uint8_t*>(outBits);
    bool ok = false;
    if (size == 0) {
      ok = haveLast_;  // a dropped frame repeats the last one
    } else if (data == nullptr || size > kMaxPacket) {
      ok = false;
    } else if (format_.codec == AV_CODEC_ID_NONE) {
      ok = DecodeRaw(static_cast<const uint8_t*>(data), size);
    } else {
      ok = DecodePacket(static_cast<const uint8_t*>(data), size, keyFrame);
    }
    // The copy is made on failure too, so the caller's buffer is filled in either case.
    std::memcpy(out, last_.data(), last_.size());
    return ok;
  }

 private:
  bool DecodeRaw(const uint8_t* data, size_t size) {
    // An alignment of 1 means rows without padding: a 4 by 2 picture in I420 needs 8 + 2 + 2 = 12
    // bytes. Extra bytes at the end are ignored.
    const int need = av_image_get_buffer_size(format_.raw, l_.width, l_.height, 1);
    if (need < 0 || size < static_cast<size_t>(need)) return false;
    uint8_t* planes[4];
    int linesizes[4];
    // This sets pointers into the caller's data and copies nothing, so the data must stay valid
    // until Convert returns.
    if (av_image_fill_arrays(planes, linesizes, data, format_.raw, l_.width, l_.height, 1) < 0) return false;
    if (format_.swapChroma) {
      // YUV420P expects U in plane 1. Swapping the pointers puts YV12's planes in that order
      // without moving a pixel.
      std::swap(planes[1], planes[2]);
      std::swap(linesizes[1], linesizes[2]);
    }
    return Convert(planes, linesizes, l_.width, l_.height, format_.raw);
  }

  bool DecodePacket(const uint8_t* data, size_t size, bool keyFrame) {
    // The data is copied to add the zeroed padding that libavcodec demands after a packet; the
    // caller's buffer need not have it.
    buffer_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(buffer_.data(), data, size);
    std::memset(buffer_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // Clears the flags and side data of the previous packet, so that an old key-frame mark can't
    // carry over.
    av_packet_unref(packet_);
    packet_->data = buffer_.data();
    packet_->size = static_cast<int>(size);
    if (keyFrame) packet_->flags |= AV_PKT_FLAG_KEY;
    if (!palette_.empty()) {
      // The decoder takes the palette from the packet's side data, so it goes along with each
      // packet.
      uint8_t* side = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
      if (side) std::memcpy(side, palette_.data(), AVPALETTE_SIZE);
    }
    const int sent = avcodec_send_packet(ctx_, packet_);
    // The packet doesn't own buffer_, so this frees the side data and leaves the bytes alone; the
    // next call reuses them.
    av_packet_unref(packet_);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    bool got = false;
    // One packet can release more than one picture. They are converted in turn, each over the one
    // before, so the newest stays in last_.
    while (avcodec_receive_frame(ctx_, frame_) == 0) {
      got = Convert(frame_->data, frame_->linesize, frame_->width, frame_->height,
                    static_cast<AVPixelFormat>(frame_->format));
      av_frame_unref(frame_);
    }
    // A decoder with a reorder delay gives nothing yet: the last frame stands in.
    return got || haveLast_;
  }

  // Scales a decoded picture to the stream's frame size as bottom-up BGR24 into last_.
  bool Convert(uint8_t* const planes[], const int linesizes[], int w, int h, AVPixelFormat fmt) {
    if (w <= 0 || h <= 0 || fmt == AV_PIX_FMT_NONE) return false;
    // The context is reused while size and pixel format stay the same, and replaced when a stream
    // changes them. The old pointer may be freed by this call, so the result must be stored back.
    sws_ = sws_getCachedContext(sws_, w, h, fmt, l_.width, l_.height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr,
                                nullptr);
    if (!sws_) return false;
    // Writing starts at the last row and goes backwards, which turns the picture bottom-up: with 2
    // rows and a stride of 16, the top row goes to byte 16 and the next to byte 0.
    uint8_t* dst[4] = {last_.data() + (static_cast<size_t>(l_.height) - 1) * outStride_, nullptr, nullptr, nullptr};
    int dstStride[4] = {-static_cast<int>(outStride_), 0, 0, 0};
    // sws_scale returns the number of rows it wrote, so fewer than the full height is a failure.
    if (sws_scale(sws_, planes, linesizes, 0, h, dst, dstStride) != l_.height) return false;
    haveLast_ = true;
    return true;
  }

  DibLayout l_;
  AvFormat format_;
  std::vector<uint8_t> header_;
  size_t outStride_ = 0;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> palette_;  // AVPALETTE_SIZE bytes for palettised formats
  std::vector<uint8_t> buffer_;   // the packet with its zero padding
  std::vector<uint8_t> last_;     // the last decoded frame
  // Set by the first successful Convert; until then a dropped or delayed frame makes Decode return
  // false.
  bool haveLast_ = false;
};

}  // namespace

// Returns null for a code outside the table, a top-down compressed format or a failed Init. The
// caller owns the decoder it gets.
std::unique_ptr<FrameDecoder> OpenAvDecoder(const BITMAPINFOHEADER* in, size_t inSize, const DibLayout& l) {
  const AvFormat* f = FindFormat(in->biCompression);
  // Raw YUV rows always run top-down, whatever the sign of the height; codecs take no sign.
  if (f == nullptr || (l.topDown && f->codec != AV_CODEC_ID_NONE)) return nullptr;
  QuietAvLog();
  auto d = std::make_unique<AvDecoder>(l, *f);
  // On failure the unique_ptr destroys the half-built decoder, along with whatever Init had
  // allocated.
  if (!d->Init(in, inSize)) return nullptr;
  return d;
}

}  // namespace kv::codec
