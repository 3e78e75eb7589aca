// The virtual screen: one surface that every window draws on, its size and depth, and the system
// palette of the 8-bit palette device.
#pragma once

#include <memory>

#include "platform/screen/surface.h"

namespace kv::screen {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;

// Chooses the device before any window exists: 32 (true colour, the default) or 8 (a palette
// device with the 20 static colours). A new, black screen surface replaces the old one and the
// system palette starts again from the static colours. Returns false for any other depth.
bool SetDepth(int bitsPerPixel);
int Depth();
bool IsPaletteDevice();  // Depth() == 8

// Changes the screen size (at least 1 x 1); the surface starts again, black.
bool SetSize(int width, int height);
int Width();
int Height();

// The current screen surface. Holders keep an old surface alive after SetDepth or SetSize.
std::shared_ptr<Surface> GetSurface();

// The system palette (256 entries) of the palette device. Entries 0 to 9 and 246 to 255 are the
// static colours; the others belong to whichever logical palettes were realised.
struct SystemPalette {
  std::shared_ptr<ColorTable> table;  // the screen surface's colour table
  std::array<bool, 256> used{};       // a free entry taken by a realised palette
};
SystemPalette& GetSystemPalette();
bool IsStaticIndex(int index);  // 0..9 and 246..255

// The platform's 20 static colours, in system-palette order (first ten at 0..9, last ten at
// 246..255).
const std::array<RGBQUAD, 20>& StaticColors();

// A counter that moves whenever SetDepth or SetSize replaces the surface.
uint64_t Generation();

}  // namespace kv::screen
