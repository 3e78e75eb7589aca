// Decoding throughput of the built-in DIB decoders against libavcodec's decoders of the same
// frames: RLE8 (msrle) and top-down 24-bit BI_RGB (rawvideo), 640x480, 8-bit or native output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/codec/codec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Builds an RLE8 frame and a random 24-bit frame from fixed seeds before main runs, then lets
// Google Benchmark time two decoders on each. Ours opens its decoder from the fixture's DIB
// header, while Libav sets the same facts on a codec context by hand. Both set up outside the
// timed loop, so opening and allocating are not measured.
constexpr int kW = 640, kH = 480;

struct Fixture {
  std::vector<uint8_t> format;  // header + 256 colours
  std::vector<uint8_t> frame;
};

// An RLE8 key frame of runs of 1 to 24 pixels and short absolute runs, like captured footage.
Fixture MakeRle() {
  Fixture f;
  f.format.assign(40 + 1024, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.format.data());
  *h = BITMAPINFOHEADER{40, kW, kH, 1, 8, BI_RLE8, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) f.format[40 + 4 * i] = f.format[41 + 4 * i] = f.format[42 + 4 * i] = uint8_t(i);
  std::mt19937 rng(1);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW;) {
      // Clipped to the pixels left, so no run crosses a row: at x = 630 a drawn length of 24
      // becomes 10.
      const int n = std::min<int>(kW - x, 1 + rng() % 24);
      // An absolute run is written as 0 and its length, but 0 followed by 0, 1 or 2 means end of
      // line, end of bitmap or a delta, so shorter runs must use the encoded form.
      if (n >= 3 && rng() % 4 == 0) {
        f.frame.push_back(0);
        f.frame.push_back(uint8_t(n));
        for (int i = 0; i < n; ++i) f.frame.push_back(uint8_t(rng()));
        // Absolute runs are padded to an even size: 5 pixels take 2 + 5 + 1 bytes.
        if (n & 1) f.frame.push_back(0);
      } else {
        f.frame.push_back(uint8_t(n));
        f.frame.push_back(uint8_t(rng()));
      }
      x += n;
    }
    f.frame.push_back(0);
    // The pair 0, 0 ends a row; 0, 1 ends the bitmap.
    f.frame.push_back(y == kH - 1 ? 1 : 0);
  }
  h->biSizeImage = static_cast<DWORD>(f.frame.size());
  return f;
}

Fixture MakeRgb() {
  Fixture f;
  f.format.assign(40, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(f.format.data());
  *h = BITMAPINFOHEADER{40, kW, -kH, 1, 24, BI_RGB, kW * kH * 3, 0, 0, 0, 0};
  // A row takes 1,920 bytes, already a multiple of 4, so it needs no padding.
  f.frame.resize(size_t(kW) * kH * 3);
  std::mt19937 rng(2);
  for (auto& b : f.frame) b = uint8_t(rng());
  return f;
}

void Ours(benchmark::State& state, const Fixture& f) {
  auto d = kv::codec::FrameDecoder::Open(reinterpret_cast<const BITMAPINFOHEADER*>(f.format.data()), f.format.size());
  std::vector<uint8_t> out(d->Output()->biSizeImage);
  for (auto _ : state) {
    d->Decode(f.frame.data(), f.frame.size(), true, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void Libav(benchmark::State& state, const Fixture& f, AVCodecID id, AVPixelFormat raw) {
  const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(f.format.data());
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = kW;
  ctx->height = kH;
  ctx->thread_count = 1;
  ctx->bits_per_coded_sample = h->biBitCount;
  // Raw video does not describe its own pixel layout, so the caller must name it; msrle chooses
  // its format when opened.
  if (raw != AV_PIX_FMT_NONE) ctx->pix_fmt = raw;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // libavcodec may read beyond the packet's data, so the copy ends in the zeroed padding it
  // requires.
  std::vector<uint8_t> data(f.frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(data.data(), f.frame.data(), f.frame.size());
  for (auto _ : state) {
    pkt->data = data.data();
    pkt->size = static_cast<int>(f.frame.size());
    pkt->flags = AV_PKT_FLAG_KEY;
    avcodec_send_packet(ctx, pkt);
    while (avcodec_receive_frame(ctx, frame) == 0) {
      benchmark::DoNotOptimize(frame->data[0]);
      av_frame_unref(frame);
    }
  }
  state.SetItemsProcessed(state.iterations());
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
}

const Fixture kRle = MakeRle();
const Fixture kRgb = MakeRgb();

void BM_Rle8_Ours(benchmark::State& s) { Ours(s, kRle); }
void BM_Rle8_Libav(benchmark::State& s) { Libav(s, kRle, AV_CODEC_ID_MSRLE, AV_PIX_FMT_NONE); }
void BM_Rgb24TopDown_Ours(benchmark::State& s) { Ours(s, kRgb); }
void BM_Rgb24TopDown_Libav(benchmark::State& s) { Libav(s, kRgb, AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_BGR24); }

BENCHMARK(BM_Rle8_Ours);
BENCHMARK(BM_Rle8_Libav);
BENCHMARK(BM_Rgb24TopDown_Ours);
BENCHMARK(BM_Rgb24TopDown_Libav);

}  // namespace

BENCHMARK_MAIN();
