// Source clips made by ffmpeg for the clip tests, ffmpeg's own decoding of them, and what a stream
// object holds after edits, read back through AVIFile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/CMStream.h"
#include "engine/CMTimeValue.h"

namespace cliptest {

using Frame = std::vector<uint8_t>;
using Frames = std::vector<Frame>;
using Samples = std::vector<int16_t>;

constexpr int kFps = 15;
constexpr int kRate = 22050;
constexpr int kSamplesPerFrame = kRate / kFps;  // 1470

// One generated source: a test pattern and a sine, raw BGR frames and 16-bit mono PCM.
struct SourceSpec {
  int width = 32;
  int height = 24;
  double videoSeconds = 2;  // 0: no video
  int sampleRate = kRate;
  double audioSeconds = 2;  // 0: no audio
  bool audioFirst = false;  // audio is stream 0
  const char* pattern = "testsrc";
  int frequency = 440;
};

// A generated clip with ffmpeg's decoding of it.
struct Source {
  std::string path;
  Frames frames;
  Samples samples;
};

// Makes (once per test program) and returns the source of that name. The names used by the
// tests are listed in clip_fixture.cpp.
const Source& GetSource(const std::string& name);

// Runs a program with its arguments, without a shell; true when it exits with 0.
bool RunTool(const std::vector<std::string>& argv);

// The frames or samples the stream object's current stream holds, read through AVIFile.
Frames StreamFrames(CMStream* pStream);
Samples StreamSamples(CMStream* pStream);
// The same for a stream of a file (the clipboard's, a made file's).
Frames ReadFrames(PAVISTREAM pStream);
Samples ReadSamples(PAVISTREAM pStream);

// Parts of the sources joined in order: Join({Slice(a, 0, 5), Slice(b, 3, 9)}).
template <class T>
std::vector<T> Slice(const std::vector<T>& v, size_t from, size_t to) {
  if (to > v.size()) to = v.size();
  if (from > to) from = to;
  return std::vector<T>(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
}
template <class T>
std::vector<T> Join(const std::vector<std::vector<T>>& parts) {
  std::vector<T> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Time values: n frames at 15 fps, n samples at 22050 Hz, hundredths of a second.
inline CMTimeValue FrameTime(LONG n) { return CMTimeValue(n, kFps); }
inline CMTimeValue SampleTime(LONG n) { return CMTimeValue(n, kRate); }
inline CMTimeValue Hundredths(LONG n) { return CMTimeValue(n, 100); }

// The stream's length in samples, or -1 when it has no information.
LONG StreamLength(CMStream* pStream);

}  // namespace cliptest
