#include "drawing/waveform/WaveDrawing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "drawing/waveform/PcmLayout.h"
#include "drawing/waveform/ReadSamples.h"
#include "drawing/waveform/SampleBuffer.h"
#include "drawing/waveform/WaveBand.h"
#include "drawing/waveform/WavePens.h"

namespace wavepen {
namespace {

constexpr LONG kQuickFrames = 2048;
constexpr LONG kMaxQuickStep = 32;

// The bands of the rectangle and which channels go where.
struct Bands {
  WaveBand whole, upper, lower;
  bool split = false;  // stereo drawn channel by channel (not merged)
};

// Step 5: chooses the layout and draws the centre lines.
Bands DrawCentreLines(HDC hdc, WavePens& pens, const RECT& rc, int channels, const WaveRequest& req) {
  Bands b;
  b.whole = b.upper = b.lower = WaveBand::Of(rc);
  const LONG c = b.whole.Centre();
  if (channels == 2 && req.left && req.right && !req.merge) {
    b.split = true;
    b.upper.bottom = c - 2;
    b.lower.top = c + 3;
    pens.SelectBlack();
    b.upper.LineAcross(hdc, b.upper.Centre());
    b.whole.LineAcross(hdc, c);
    pens.SelectRed();
    b.lower.LineAcross(hdc, b.lower.Centre());
  } else if (channels == 2 && !req.merge) {
    b.split = true;
    if (req.left)
      pens.SelectBlack();
    else
      pens.SelectRed();
    b.whole.LineAcross(hdc, c);
  } else {
    b.whole.LineAcross(hdc, c);
  }
  return b;
}

// The extremes of one column, per channel; every line reaches the silence level.
struct Extremes {
  int lo[2], hi[2];
};

template <SampleKind K>
struct Samples;
template <>
struct Samples<SampleKind::Mono8> {
  using Value = uint8_t;
  static constexpr int kChannels = 1, kSilence = 128;
};
template <>
struct Samples<SampleKind::Mono16> {
  using Value = int16_t;
  static constexpr int kChannels = 1, kSilence = 0;
};
template <>
struct Samples<SampleKind::Stereo8> {
  using Value = uint8_t;
  static constexpr int kChannels = 2, kSilence = 128;
};
template <>
struct Samples<SampleKind::Stereo16> {
  using Value = int16_t;
  static constexpr int kChannels = 2, kSilence = 0;
};

// 8-bit samples are unsigned bytes, 16-bit ones signed little-endian words.
template <class T>
inline int SampleAt(const uint8_t* p) {
  if constexpr (sizeof(T) == 1) {
    return p[0];
  } else {
    return static_cast<int16_t>(p[0] | p[1] << 8);
  }
}

// Takes k consecutive frames. Lanes of a fixed-size block keep their own extremes (lane i holds
// channel i % channels), so that the loop runs on whole vectors.
template <SampleKind K>
void AccumulateRun(const uint8_t* f, int64_t k, Extremes& e) {
  using S = Samples<K>;
  using T = typename S::Value;
  constexpr int kLanes = 32 / sizeof(T);
  static_assert(kLanes % S::kChannels == 0);
  static_assert(sizeof(T) == 1 || std::endian::native == std::endian::little);
  const int64_t n = k * S::kChannels;
  T lo[kLanes], hi[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    lo[j] = static_cast<T>(e.lo[j % S::kChannels]);
    hi[j] = static_cast<T>(e.hi[j % S::kChannels]);
  }
  int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    T v[kLanes];
    std::memcpy(v, f + i * sizeof(T), sizeof v);
    for (int j = 0; j < kLanes; ++j) {
      lo[j] = v[j] < lo[j] ? v[j] : lo[j];
      hi[j] = v[j] > hi[j] ? v[j] : hi[j];
    }
  }
  for (int j = 0; j < kLanes; ++j) {
    e.lo[j % S::kChannels] = std::min<int>(e.lo[j % S::kChannels], lo[j]);
    e.hi[j % S::kChannels] = std::max<int>(e.hi[j % S::kChannels], hi[j]);
  }
  for (; i < n; ++i) {
    const int v = SampleAt<T>(f + i * sizeof(T));
    const int ch = static_cast<int>(i % S::kChannels);
    e.lo[ch] = std::min(e.lo[ch], v);
    e.hi[ch] = std::max(e.hi[ch], v);
  }
}

// Takes k frames from the buffer, from frame `first` on, every `step`-th.
template <SampleKind K>
void Accumulate(const uint8_t* buffer, int64_t first, int64_t k, int64_t step, Extremes& e) {
  using S = Samples<K>;
  constexpr int kFrame = S::kChannels * sizeof(typename S::Value);
  const uint8_t* f = buffer + first * kFrame;
  if (step == 1) {
    AccumulateRun<K>(f, k, e);
    return;
  }
  // Every step-th frame: the extremes stay in locals, not in the record, while the loop runs.
  for (int ch = 0; ch < S::kChannels; ++ch) {
    int lo = e.lo[ch], hi = e.hi[ch];
    const uint8_t* p = f + ch * sizeof(typename S::Value);
    for (int64_t i = 0; i < k; ++i, p += step * kFrame) {
      const int v = SampleAt<typename S::Value>(p);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    e.lo[ch] = lo;
    e.hi[ch] = hi;
  }
}

template <SampleKind K>
void DrawLine(HDC hdc, const WaveBand& band, LONG x, int lo, int hi) {
  const bool eight = Samples<K>::kSilence == 128;
  MoveTo(hdc, x, eight ? band.Y8(lo) : band.Y16(lo));
  LineTo(hdc, x, eight ? band.Y8(hi) : band.Y16(hi));
}

template <SampleKind K>
void DrawColumns(const WaveRequest& req, const PcmLayout& layout, const Bands& bands, WavePens& pens) {
  using S = Samples<K>;
  uint8_t* buffer = SampleBuffer::Data();
  const RECT& rc = *req.rect;
  const int64_t width = int64_t{rc.right} - rc.left;
  const int64_t step = req.quick ? QuickStep(req.count) : 1;
  int64_t unused = 0;  // frames in the buffer not yet used
  int64_t at = 0;      // buffer position, in frames
  for (int64_t x = 0; x < width; ++x) {
    const int64_t begin = req.start + x * req.count / width;
    const int64_t end = req.start + (x + 1) * req.count / width;
    Extremes e{{S::kSilence, S::kSilence}, {S::kSilence, S::kSilence}};
    for (int64_t p = begin; p < end;) {
      if (unused <= 0) {
        unused = ReadSamples(req.pavi, buffer, layout, p);
        at = 0;
        if (unused == 0) break;
      }
      // The frames taken before the buffer runs out or the column ends.
      const int64_t k = std::min((unused + step - 1) / step, (end - p + step - 1) / step);
      Accumulate<K>(buffer, at, k, step, e);
      at += k * step;
      unused -= k * step;
      p += k * step;
    }
    const LONG cx = static_cast<LONG>(rc.left + x);
    if (S::kChannels == 1) {
      DrawLine<K>(req.hdc, bands.whole, cx, e.lo[0], e.hi[0]);
    } else if (!bands.split) {
      DrawLine<K>(req.hdc, bands.whole, cx, std::min(e.lo[0], e.lo[1]), std::max(e.hi[0], e.hi[1]));
    } else {
      if (req.right) {
        pens.SelectRed();
        DrawLine<K>(req.hdc, bands.lower, cx, e.lo[1], e.hi[1]);
      }
      if (req.left) {
        pens.SelectBlack();
        DrawLine<K>(req.hdc, bands.upper, cx, e.lo[0], e.hi[0]);
      }
    }
  }
}

}  // namespace

LONG QuickStep(LONG count) { return std::min(count / kQuickFrames + 1, kMaxQuickStep); }

DRAWERR DrawWaveform(const WaveRequest& req) {
  if (req.count == 0 || !req.rect) return DRAWERR_OK;
  if (!SampleBuffer::Data()) return DRAWERR_NOMEMORY;  // drawing before INIT
  PcmLayout layout;
  if (!ReadPcmLayout(req.pavi, req.start, layout)) return DRAWERR_BADFORMAT;

  WavePens pens(req.hdc);
  const Bands bands = DrawCentreLines(req.hdc, pens, *req.rect, layout.channels, req);
  switch (layout.kind) {
    case SampleKind::Mono8:
      DrawColumns<SampleKind::Mono8>(req, layout, bands, pens);
      break;
    case SampleKind::Mono16:
      DrawColumns<SampleKind::Mono16>(req, layout, bands, pens);
      break;
    case SampleKind::Stereo8:
      DrawColumns<SampleKind::Stereo8>(req, layout, bands, pens);
      break;
    case SampleKind::Stereo16:
      DrawColumns<SampleKind::Stereo16>(req, layout, bands, pens);
      break;
    case SampleKind::None:
      break;  // centre lines only
  }
  return DRAWERR_OK;
}

}  // namespace wavepen
