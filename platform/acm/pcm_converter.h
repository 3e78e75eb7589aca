// PCM conversion between 8/16 bits, 1/2 channels and any two rates, independent of chunking.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/kernel/mmtypes.h"

namespace kv::acm {

struct PcmFormat {
  unsigned channels;  // 1 or 2
  unsigned bits;      // 8 or 16
  uint32_t rate;
  unsigned blockAlign() const { return channels * bits / 8; }
};

// The format of a PCM WAVEFORMATEX, or nullopt when it is not PCM this converter handles.
std::optional<PcmFormat> ReadPcmFormat(const WAVEFORMATEX* wfx);

// Samples are widened to 16 bits ((x - 128) << 8 for 8 bits), mixed to the output channels
// (stereo to mono (l + r) / 2, mono to stereo duplicated), resampled by linear interpolation at
// exact rational positions, and narrowed ((y >> 8) + 128 for 8 bits). Output frame k lies at
// source position k * srcRate / dstRate; a stream of N frames gives floor(N * dst / src).
class PcmConverter {
 public:
  PcmConverter(const PcmFormat& src, const PcmFormat& dst);

  void Reset();
  // Consumes whole source frames while their output fits; returns the bytes used on each side.
  // With end set, the stream's last frames are flushed once all the source is consumed.
  void Convert(const uint8_t* src, size_t srcBytes, uint8_t* dst, size_t dstBytes, bool end, size_t& srcUsed,
               size_t& dstUsed);

  // The most output frames that n source frames can give in one call, whatever came before.
  uint64_t MaxOutputFrames(uint64_t n) const;
  // The most source frames whose output is sure to fit into m frames (0 when none).
  uint64_t MaxInputFrames(uint64_t m) const;

  const PcmFormat& src() const { return src_; }
  const PcmFormat& dst() const { return dst_; }

 private:
  using Frame = std::array<int32_t, 2>;  // 16-bit samples per output channel
  struct Pending {
    uint64_t k;
    Frame value;
  };

  Frame ReadFrame(const uint8_t* p) const;
  void WriteFrame(const Frame& f, uint8_t* p) const;
  Frame Interpolate(const Frame& a, const Frame& b, uint64_t rem) const;
  void Advance();  // to the next output position
  // The index of the source frame that output k needs last.
  uint64_t Needs() const { return rem_ == 0 ? ip_ : ip_ + 1; }
  bool Releasable(uint64_t k) const;

  PcmFormat src_, dst_;
  uint64_t step_ = 0, stepRem_ = 0;  // srcRate / dstRate as whole and remainder (reduced)
  uint64_t s_ = 1, d_ = 1;           // reduced rates

  uint64_t received_ = 0;        // source frames consumed since the start
  uint64_t k_ = 0;               // next output frame to compute
  uint64_t ip_ = 0, rem_ = 0;    // its position: ip_ + rem_ / d_
  Frame prev_{}, cur_{};         // the last two source frames
  std::deque<Pending> pending_;  // computed, not yet written
};

}  // namespace kv::acm
