// Checks on stream formats that come from files or callers, and the comparisons editing needs
// (internal).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/mmtypes.h"

namespace kv::avi {

using Bytes = std::vector<uint8_t>;

inline constexpr LONG kMaxFrameSide = 65536;
inline constexpr uint64_t kMaxFrameBytes = uint64_t{1} << 30;
inline constexpr uint32_t kMaxSampleRate = 4000000;
inline constexpr uint16_t kMaxChannels = 64;
inline constexpr size_t kMaxFormatBytes = 1 << 20;

// Colour table entries a header asks for: biClrUsed, or 2^bits for 8 bits and less.
uint32_t ColorEntries(const BITMAPINFOHEADER& bih);
// Bytes of one uncompressed frame (0 for compressed formats or on overflow).
uint64_t DibImageBytes(const BITMAPINFOHEADER& bih);

// A video format: a BITMAPINFOHEADER with sane sizes. A colour table that the header asks for but
// the format does not hold is filled with zeros, so that every reader of the format finds its
// bits where the header says. AVIERR_BADFORMAT otherwise.
HRESULT CheckVideoFormat(Bytes& format);
// An audio format: a WAVEFORMAT with channels, rate and block alignment in range (for PCM also
// the bits and a block alignment that matches them). AVIERR_BADFORMAT otherwise.
HRESULT CheckAudioFormat(const Bytes& format);

// The fields of an audio format that editing compares (never the record's size).
struct AudioKey {
  WORD tag, channels, blockAlign, bits;
  DWORD rate;
  bool operator==(const AudioKey&) const = default;
};
AudioKey AudioKeyOf(const Bytes& format);
bool SameFrameSize(const Bytes& a, const Bytes& b);

// The header of a video format (which CheckVideoFormat has passed).
inline const BITMAPINFOHEADER& Bih(const Bytes& format) {
  return *reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
}

}  // namespace kv::avi
