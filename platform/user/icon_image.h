// The image of a module's icon or cursor resource (RT_ICON / RT_CURSOR, directly or through its
// group entry), decoded for DrawIcon and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace kv::user {

struct IconBitmap {
  int width = 0, height = 0;
  POINT hotSpot{0, 0};          // cursors only
  std::vector<COLORREF> color;  // the XOR colours, top row first
  std::vector<uint8_t> mask;    // the AND bits, one byte a pixel, top row first
};

// Decodes one image as RT_ICON holds it (cursor: the hot spot words first). False when malformed.
bool DecodeIconImage(const uint8_t* data, size_t size, bool cursor, IconBitmap* out);

// The image of an icon or cursor of `instance` named `name` ("#n" for numbers).
bool LoadIconBitmap(HINSTANCE instance, const std::string& name, bool cursor, IconBitmap* out);

}  // namespace kv::user
