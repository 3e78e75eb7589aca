// Sample-by-sample loops over a chunk in one of the four layouts: each processed sample is handed
// to a function in the 16-bit domain (8-bit samples widened) and the function's result, within
// -32768 .. 32767, is stored back (narrowed for 8-bit layouts).
#pragma once

#include <cstdint>
#include <cstring>

#include "effects/common/channels.h"
#include "effects/common/layout.h"
#include "effects/common/samples.h"

namespace kv::effects {

namespace detail {

template <int kBytes>
inline int LoadSample(const BYTE* p) {
  if constexpr (kBytes == 1) {
    return Widen8(*p);
  } else {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
}

template <int kBytes>
inline void StoreSample(BYTE* p, int v) {
  if constexpr (kBytes == 1) {
    *p = Narrow8(v);
  } else {
    const int16_t s = static_cast<int16_t>(v);
    std::memcpy(p, &s, 2);
  }
}

// 16-bit samples in a byte buffer.
typedef int16_t __attribute__((may_alias)) Sample16;

// Every sample of the chunk, frame by frame, each channel known at compile time, so that the
// loop vectorises.
template <int kBytes, int kChannels, class F>
[[gnu::always_inline]] inline void MapAllSamples(BYTE* frames, LONG count, F& f) {
  const size_t n = static_cast<size_t>(count);
  if constexpr (kBytes == 1) {
    for (size_t i = 0; i < n; ++i) {
      BYTE* frame = frames + i * kChannels;
      frame[0] = Narrow8(f(Widen8(frame[0]), static_cast<LONG>(i), 0));
      if constexpr (kChannels == 2) frame[1] = Narrow8(f(Widen8(frame[1]), static_cast<LONG>(i), 1));
    }
  } else {
    auto* samples = reinterpret_cast<Sample16*>(frames);
    for (size_t i = 0; i < n; ++i) {
      Sample16* frame = samples + i * kChannels;
      frame[0] = static_cast<int16_t>(f(frame[0], static_cast<LONG>(i), 0));
      if constexpr (kChannels == 2) frame[1] = static_cast<int16_t>(f(frame[1], static_cast<LONG>(i), 1));
    }
  }
}

template <int kBytes, int kChannels, class F>
[[gnu::always_inline]] inline void MapFrames(BYTE* frames, LONG count, unsigned channels, F& f) {
  constexpr int kFrame = kBytes * kChannels;
  if constexpr (kChannels == 1) channels = kLeftChannel;
  if (kChannels == 1 || channels == kBothChannels) return MapAllSamples<kBytes, kChannels>(frames, count, f);
  for (LONG i = 0; i < count; ++i) {
    BYTE* frame = frames + static_cast<size_t>(i) * kFrame;
    if (channels & kLeftChannel) StoreSample<kBytes>(frame, f(LoadSample<kBytes>(frame), i, 0));
    if constexpr (kChannels == 2) {
      if (channels & kRightChannel) StoreSample<kBytes>(frame + kBytes, f(LoadSample<kBytes>(frame + kBytes), i, 1));
    }
  }
}

template <int kBytes, int kChannels, class F>
void MapFramePairs(BYTE* frames, const BYTE* others, LONG count, F& f) {
  constexpr size_t kFrame = kBytes * kChannels;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    BYTE* frame = frames + i * kFrame;
    const BYTE* other = others + i * kFrame;
    StoreSample<kBytes>(frame, f(LoadSample<kBytes>(frame), LoadSample<kBytes>(other), static_cast<LONG>(i), 0));
    if constexpr (kChannels == 2)
      StoreSample<kBytes>(frame + kBytes, f(LoadSample<kBytes>(frame + kBytes), LoadSample<kBytes>(other + kBytes),
                                            static_cast<LONG>(i), 1));
  }
}

}  // namespace detail

// Sample i of a buffer of kBytes samples (8-bit widened), and its store (8-bit narrowed).
template <int kBytes>
inline int LoadAt(const BYTE* p, size_t i) {
  if constexpr (kBytes == 1) {
    return Widen8(p[i]);
  } else {
    return reinterpret_cast<const detail::Sample16*>(p)[i];
  }
}

template <int kBytes>
inline void StoreAt(BYTE* p, size_t i, int v) {
  if constexpr (kBytes == 1) {
    p[i] = Narrow8(v);
  } else {
    reinterpret_cast<detail::Sample16*>(p)[i] = static_cast<int16_t>(v);
  }
}

// f.template operator()<kBytes, kChannels>() for one of the four layouts (a lambda
// []<int kBytes, int kChannels>() { ... }); false, and nothing called, for another layout.
template <class F>
bool WithLayout(int layout, F&& f) {
  switch (layout) {
    case LAYOUT_MONO8:
      f.template operator()<1, 1>();
      return true;
    case LAYOUT_MONO16:
      f.template operator()<2, 1>();
      return true;
    case LAYOUT_STEREO8:
      f.template operator()<1, 2>();
      return true;
    case LAYOUT_STEREO16:
      f.template operator()<2, 2>();
      return true;
    default:
      return false;
  }
}

// f(int sample, LONG frame, int channel) -> int, for every sample of the channels in the mask
// (every sample of a mono layout), frame by frame. Other layouts are left alone; false then.
template <class F>
bool MapSamples(int layout, BYTE* frames, LONG count, unsigned channels, F&& f) {
  return WithLayout(
      layout, [&]<int kBytes, int kChannels>() { detail::MapFrames<kBytes, kChannels>(frames, count, channels, f); });
}

// f(int sample, int other, LONG frame, int channel) -> int for every sample of `frames` and the
// sample at the same place of `others` (same layout), all channels; the result replaces the
// sample of `frames`. Other layouts are left alone; false then.
template <class F>
bool MapSamplePairs(int layout, BYTE* frames, const BYTE* others, LONG count, F&& f) {
  return WithLayout(
      layout, [&]<int kBytes, int kChannels>() { detail::MapFramePairs<kBytes, kChannels>(frames, others, count, f); });
}

// The silent frame of a layout, repeated over `count` frames: 0 for 16-bit samples, 128 for 8-bit.
inline void FillSilence(int layout, BYTE* frames, LONG count, int cbFrame) {
  std::memset(frames, Is8Bit(layout) ? kSilence8 : 0, static_cast<size_t>(count) * cbFrame);
}

}  // namespace kv::effects
