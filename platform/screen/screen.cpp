/*
 * Keeps the one virtual screen of the process. Its size, depth, system palette and surface sit in
 * a single state object, and SetDepth and SetSize each store their new value under the lock and
 * then rebuild palette and surface together, so the two match. Drawing code gets the surface
 * through GetSurface and can compare Generation to learn that it must fetch it again.
 */
#include "platform/screen/screen.h"

#include <mutex>

namespace kv::screen {
namespace {

// RGBQUAD stores blue first, so the order is swapped here: Q(128, 0, 0) becomes {0, 0, 128, 0}, a
// dark red.
constexpr RGBQUAD Q(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

const std::array<RGBQUAD, 20> kStatic = {Q(0, 0, 0),       Q(128, 0, 0),     Q(0, 128, 0),     Q(128, 128, 0),
                                         Q(0, 0, 128),     Q(128, 0, 128),   Q(0, 128, 128),   Q(192, 192, 192),
                                         Q(192, 220, 192), Q(166, 202, 240), Q(255, 251, 240), Q(160, 160, 164),
                                         Q(128, 128, 128), Q(255, 0, 0),     Q(0, 255, 0),     Q(255, 255, 0),
                                         Q(0, 0, 255),     Q(255, 0, 255),   Q(0, 255, 255),   Q(255, 255, 255)};

struct ScreenState {
  std::mutex mutex;
  int depth = 32;
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  uint64_t generation = 0;
  SystemPalette palette;
  std::shared_ptr<Surface> surface;

  ScreenState() { Rebuild(); }

  void Rebuild() {
    // A new table instead of a cleared one, so surfaces that still share the old table keep their
    // colours.
    palette.table = std::make_shared<ColorTable>();
    palette.used.fill(false);
    for (int i = 0; i < 10; ++i) palette.table->entries[i] = kStatic[i];
    // kStatic[10] lands at 246 and kStatic[19], white, at 255; entries 10 to 245 stay black and
    // unused.
    for (int i = 0; i < 10; ++i) palette.table->entries[246 + i] = kStatic[10 + i];
    surface = std::make_shared<Surface>(width, height, depth == 8 ? PixelFormat::Index8 : PixelFormat::Rgb32,
                                        depth == 8 ? palette.table : nullptr);
    // The constructor comes through here too, so the count is already 1 before the first change.
    ++generation;
  }
};

ScreenState& State() {
  static ScreenState s;
  return s;
}

}  // namespace

bool SetDepth(int bitsPerPixel) {
  if (bitsPerPixel != 8 && bitsPerPixel != 32) return false;
  ScreenState& s = State();
  std::lock_guard lock(s.mutex);
  s.depth = bitsPerPixel;
  s.Rebuild();
  return true;
}

int Depth() { return State().depth; }
bool IsPaletteDevice() { return State().depth == 8; }

bool SetSize(int width, int height) {
  // At the upper limit a 32-bit surface takes 16384 x 16384 x 4 bytes, which is 1 GiB.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
  ScreenState& s = State();
  std::lock_guard lock(s.mutex);
  s.width = width;
  s.height = height;
  s.Rebuild();
  return true;
}

int Width() { return State().width; }
int Height() { return State().height; }

std::shared_ptr<Surface> GetSurface() {
  ScreenState& s = State();
  std::lock_guard lock(s.mutex);
  return s.surface;
}

SystemPalette& GetSystemPalette() { return State().palette; }

bool IsStaticIndex(int index) { return (index >= 0 && index < 10) || (index >= 246 && index < 256); }

const std::array<RGBQUAD, 20>& StaticColors() { return kStatic; }

uint64_t Generation() { return State().generation; }

}  // namespace kv::screen
