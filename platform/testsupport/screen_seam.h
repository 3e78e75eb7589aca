// The screen for tests: its depth and size, its pixels and screenshots.
#pragma once

#include <cstdint>
#include <string>

namespace kv::test {

// Chooses the screen's depth (8: the palette device, 32: true colour) and size for a test and
// puts back the default (32 bits, 1024 x 768) when it ends. Make it before any window or DC.
class ScopedScreen {
 public:
  explicit ScopedScreen(int depth, int width = 1024, int height = 768);
  ~ScopedScreen();
  ScopedScreen(const ScopedScreen&) = delete;
  ScopedScreen& operator=(const ScopedScreen&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The colour of a screen pixel as 0x00RRGGBB.
uint32_t ScreenPixel(int x, int y);
// Writes the screen as PNG (or BMP for a ".bmp" name).
bool SaveScreenshot(const std::string& path);

}  // namespace kv::test
