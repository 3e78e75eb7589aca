// Folders, files and ffmpeg-made clips for the saving tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace savetest {

using Bytes = std::vector<uint8_t>;

// A fresh folder of the test's own, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;
  // The names that begin with "~KV".
  std::vector<std::string> TempNames() const;

 private:
  std::string path_;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
mode_t PermissionBits(const std::string& path);  // 0 when it does not exist

// Runs a program without a shell, output to /dev/null; true when it exits with 0.
bool RunTool(const std::vector<std::string>& argv);

// An AVI file made by ffmpeg: a test pattern of `frames` 32 x 24 frames at 15 per second as raw
// 24-bit video, and an 8 kHz 16-bit mono sine of the same length.
constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kFps = 15;
void MakeClip(const std::string& path, int frames);
// ffmpeg's decoding of a file's video into 24-bit frames of kWidth x kHeight.
std::vector<Bytes> DecodeFrames(const std::string& path);
// The same for any input ffmpeg's arguments name ({"-i", path}), with frames of `frameBytes`.
std::vector<Bytes> DecodeFrames(const std::vector<std::string>& input, size_t frameBytes);
// ffmpeg's count of the audio samples of a file.
size_t DecodeSampleCount(const std::string& path);

}  // namespace savetest
