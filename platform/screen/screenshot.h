// Pictures of a surface as PNG or BMP files (24-bit RGB), for tests and bug reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/surface.h"

namespace kv::screen {

std::vector<uint8_t> EncodePng(const Surface& surface);
std::vector<uint8_t> EncodeBmp(const Surface& surface);  // bottom-up, rows padded to 32 bits
bool WritePng(const Surface& surface, const std::string& path);
bool WriteBmp(const Surface& surface, const std::string& path);
// The screen surface, as BMP when the name ends in ".bmp" (any case), otherwise as PNG.
bool SaveScreenshot(const std::string& path);

}  // namespace kv::screen
