// Text drawing shared by TextOut, ExtTextOut and DrawText.
#pragma once

#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"

namespace kv::gdi {

// The DC's font realised at its device size.
std::shared_ptr<FontFace> FontFor(const DCObject& dc);

struct TextRunOptions {
  UINT align = TA_LEFT | TA_TOP;  // horizontal and vertical parts only
  bool opaqueCell = false;        // fill the text cell with the background colour
  const RECT* clip = nullptr;     // surface coordinates; glyphs and cell stay inside
  const int* dx = nullptr;        // advances in device pixels, one per character
  int underlineIndex = -1;        // a character to underline (the '&' prefix of DrawText)
};

// Draws count characters with the reference point at surface point (x, y); returns the advance
// width in device pixels.
int DrawTextRun(DCObject& dc, int x, int y, const char* text, int count, const TextRunOptions& options);

}  // namespace kv::gdi
