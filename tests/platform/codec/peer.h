// Test helpers: running the peer tools, a small AVI chunk walker, image comparison.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/dib.h"

namespace kv::codec::test {

using Bytes = std::vector<uint8_t>;

// A private temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a shell command; returns its standard output, or fails the test on a nonzero exit.
Bytes RunCapture(const std::string& command);
bool RunShell(const std::string& command);
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& data);
std::string Quote(const std::filesystem::path& path);

// The first video stream of an AVI file: its format (strf) and its frames in file order.
struct AviVideo {
  Bytes format;
  struct Frame {
    Bytes data;
    bool key = false;
  };
  std::vector<Frame> frames;
};
// Walks RIFF chunks with every size checked against its parent; false when malformed.
bool ReadAviVideo(const Bytes& file, AviVideo& out);

// Top-down packed rows (as ffmpeg's rawvideo output) to a bottom-up DIB with padded rows.
Bytes TopDownToDib(const uint8_t* rows, int width, int height, int bytesPerPixel);
// Peak signal-to-noise ratio of two equal-sized images in dB (infinity when identical).
double Psnr(const Bytes& a, const Bytes& b);

// Writes a seed for the codec fuzzer: a format block, a key frame and a delta frame.
void WriteCodecSeed(const std::string& name, const Bytes& format, const Bytes& key, const Bytes& delta);

}  // namespace kv::codec::test
