/*
 * Sets up the screen for a test and reads back its pixels.
 */
#include "platform/testsupport/screen_seam.h"

#include "platform/screen/screen.h"
#include "platform/screen/screenshot.h"

namespace kv::test {

ScopedScreen::ScopedScreen(int depth, int width, int height) {
  // When the size is refused the depth is not tried, and ok() reports false.
  ok_ = screen::SetSize(width, height) && screen::SetDepth(depth);
}

ScopedScreen::~ScopedScreen() {
  screen::SetSize(screen::kDefaultWidth, screen::kDefaultHeight);
  screen::SetDepth(32);
}

uint32_t ScreenPixel(int x, int y) {
  auto s = screen::GetSurface();
  // Outside the screen the result has its top byte set, so no 0x00RRGGBB colour can equal it.
  if (x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return 0xFFFFFFFFu;
  return s->ToRgb(s->Get(x, y));
}

bool SaveScreenshot(const std::string& path) { return screen::SaveScreenshot(path); }

}  // namespace kv::test
