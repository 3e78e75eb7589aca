/*
 * Checks PCM formats and converts between them one frame at a time. Convert reads a source frame,
 * computes the outputs that this frame completes, queues them in pending_ and writes them as room
 * allows. The output position is kept as the exact fraction ip_ + rem_ / d_, so no rounding error
 * builds up over a long stream. This state passes from call to call until Reset or a fully written
 * end clears it.
 */
#include "platform/acm/pcm_converter.h"

#include <numeric>

namespace kv::acm {

std::optional<PcmFormat> ReadPcmFormat(const WAVEFORMATEX* wfx) {
  if (wfx == nullptr || wfx->wFormatTag != WAVE_FORMAT_PCM) return std::nullopt;
  PcmFormat f{wfx->nChannels, wfx->wBitsPerSample, wfx->nSamplesPerSec};
  if (f.channels != 1 && f.channels != 2) return std::nullopt;
  if (f.bits != 8 && f.bits != 16) return std::nullopt;
  // Frames are later stepped through by blockAlign(), so a different nBlockAlign would put the
  // reads out of place. A zero rate would end up as a divisor.
  if (f.rate == 0 || wfx->nBlockAlign != f.blockAlign()) return std::nullopt;
  return f;
}

PcmConverter::PcmConverter(const PcmFormat& src, const PcmFormat& dst) : src_(src), dst_(dst) {
  // Reduced rates keep the fractions small: 44100 to 48000 has the divisor 300 and becomes 147 /
  // 160.
  const uint64_t g = std::gcd<uint64_t>(src.rate, dst.rate);
  s_ = src.rate / g;
  d_ = dst.rate / g;
  step_ = s_ / d_;
  stepRem_ = s_ % d_;
}

void PcmConverter::Reset() {
  received_ = k_ = ip_ = rem_ = 0;
  prev_ = cur_ = Frame{};
  pending_.clear();
}

PcmConverter::Frame PcmConverter::ReadFrame(const uint8_t* p) const {
  int32_t c[2] = {0, 0};
  for (unsigned i = 0; i < src_.channels; ++i) {
    if (src_.bits == 8) {
      // Unsigned 8-bit samples rest at 128: 0 becomes -32768 and 255 becomes 32512.
      c[i] = (int32_t{p[i]} - 128) * 256;
    } else {
      c[i] = static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
  }
  if (src_.channels == dst_.channels) return {c[0], src_.channels == 2 ? c[1] : 0};
  if (src_.channels == 1) return {c[0], c[0]};
  return {(c[0] + c[1]) / 2, 0};
}

void PcmConverter::WriteFrame(const Frame& f, uint8_t* p) const {
  for (unsigned i = 0; i < dst_.channels; ++i) {
    const int32_t v = f[i];
    if (dst_.bits == 8) {
      p[i] = static_cast<uint8_t>((v >> 8) + 128);
    } else {
      p[2 * i] = static_cast<uint8_t>(v & 0xFF);
      p[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
  }
}

PcmConverter::Frame PcmConverter::Interpolate(const Frame& a, const Frame& b, uint64_t rem) const {
  if (rem == 0) return a;
  Frame out;
  for (int i = 0; i < 2; ++i) {
    // The product needs 64 bits. With d_ = 160 and rem = 147, going from 100 to 200 gives 100 +
    // 14700 / 160 = 191.
    out[i] = a[i] + static_cast<int32_t>((int64_t{b[i]} - a[i]) * static_cast<int64_t>(rem) / static_cast<int64_t>(d_));
  }
  return out;
}

void PcmConverter::Advance() {
  ++k_;
  ip_ += step_;
  rem_ += stepRem_;
  // One carry is enough, as both remainders are below d_: at 147 / 160 the second step gives 294,
  // which becomes 134 with ip_ one higher.
  if (rem_ >= d_) {
    rem_ -= d_;
    ++ip_;
  }
}

// Output k belongs to a stream of `received_` frames once (k + 1) * src <= received * dst.
bool PcmConverter::Releasable(uint64_t k) const {
  // At 147 / 160 one received frame releases output 0 (147 <= 160) but not output 1 (294 > 160).
  return static_cast<unsigned __int128>(k + 1) * s_ <= static_cast<unsigned __int128>(received_) * d_;
}

void PcmConverter::Convert(const uint8_t* src, size_t srcBytes, uint8_t* dst, size_t dstBytes, bool end,
                           size_t& srcUsed, size_t& dstUsed) {
  const size_t inAlign = src_.blockAlign(), outAlign = dst_.blockAlign();
  const size_t frames = srcBytes / inAlign, room = dstBytes / outAlign;
  size_t in = 0, out = 0;
  // Answers true when no releasable output is left waiting, and false when the room ran out first.
  auto flush = [&] {
    while (!pending_.empty() && Releasable(pending_.front().k) && out < room) {
      WriteFrame(pending_.front().value, dst + out * outAlign);
      pending_.pop_front();
      ++out;
    }
    return pending_.empty() || !Releasable(pending_.front().k);
  };

  // No source frame is taken while finished output still waits for room, so srcUsed marks where
  // the caller must resume.
  while (flush() && in < frames) {
    prev_ = cur_;
    cur_ = ReadFrame(src + in * inAlign);
    const uint64_t j = received_++;
    ++in;
    // Every output whose last needed frame is j: between frames j-1 and j, or on j itself.
    while (Needs() == j) {
      pending_.push_back({k_, rem_ == 0 ? cur_ : Interpolate(prev_, cur_, rem_)});
      Advance();
    }
  }
  if (end && in == frames && flush()) {
    // The stream's end: what lies beyond an output of the floor count is dropped, what lies
    // between the last frame and the end repeats the last frame.
    while (!pending_.empty() && !Releasable(pending_.back().k)) pending_.pop_back();
    // When the rate doubles, a single frame yields output 0 and also output 1 at position 0.5,
    // whose next frame will not come.
    while (received_ > 0 && Releasable(k_)) {
      pending_.push_back({k_, cur_});
      Advance();
    }
    flush();
    // If the destination is full, the state is kept and another call with end set writes the rest.
    // Once the queue is empty, the next call starts a new stream.
    if (pending_.empty()) {
      received_ = k_ = ip_ = rem_ = 0;
      prev_ = cur_ = Frame{};
    }
  }
  srcUsed = in * inAlign;
  dstUsed = out * outAlign;
}

uint64_t PcmConverter::MaxOutputFrames(uint64_t n) const {
  if (s_ == d_) return n;
  // At 147 / 160, 100 frames give 102 * 160 / 147 + 2 = 113.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(n + 2) * d_ / s_) + 2;
}

uint64_t PcmConverter::MaxInputFrames(uint64_t m) const {
  if (s_ == d_) return m;
  // The fixed margin of two frames alone would fill this room.
  if (m < 2) return 0;
  const unsigned __int128 top = static_cast<unsigned __int128>(m - 1) * s_;
  // Undoes MaxOutputFrames: 113 frames of room give 16463 / 160 = 102, hence 100 source frames.
  const uint64_t k = static_cast<uint64_t>((top - 1) / d_);  // the most n + 2 with (n + 2) * d < (m - 1) * s
  return k > 2 ? k - 2 : 0;
}

}  // namespace kv::acm
