// A file handler that keeps one file per video frame, numbered as the image-sequence handler
// numbers them: "SHOT12.BMP" is frame 0 of SHOT12.BMP, SHOT13.BMP, ...; the trailing digits of the
// name set the field width, and frames written go to 0, 1, 2, ... in that field, wider numbers in
// full. Each file holds the frame's format and bits. Its class serves the extension while it lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace savetest {

class ScopedFrameFileHandler {
 public:
  explicit ScopedFrameFileHandler(const std::string& extension);  // "BMP"
  ~ScopedFrameFileHandler();
  ScopedFrameFileHandler(const ScopedFrameFileHandler&) = delete;
  ScopedFrameFileHandler& operator=(const ScopedFrameFileHandler&) = delete;

 private:
  DWORD cookie_ = 0;
};

// Writes frame files as the handler does: file `path` and the ones numbered after it, one per frame.
// Each frame is a 24-bit width x height image.
void WriteFrameFiles(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames);
// The bits of one frame file (empty when it is not one).
std::vector<uint8_t> ReadFrameFile(const std::string& path);

}  // namespace savetest
