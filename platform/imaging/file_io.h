// Whole-file reads and writes for the codecs, with the library's error codes.
#pragma once

#include <string>

#include "platform/imaging/raster.h"

namespace kv::imaging {

// Largest file the library reads.
constexpr size_t kMaxFileBytes = size_t{256} << 20;

int ReadWholeFile(const char* path, Bytes* out);
// Creates or truncates the file and writes the bytes.
int WriteWholeFile(const char* path, const Bytes& data);

}  // namespace kv::imaging
