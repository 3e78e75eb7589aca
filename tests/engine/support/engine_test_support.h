// Helpers of the engine's and the filters' test programs: test pattern clips FFmpeg writes, its
// decoding of them, a stream object's frames through AVIFile and the plug-in menu's items.
// Linking this library also starts AVIFile for the whole program (avifile_environment.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/CMStream.h"
#include "platform/testsupport/peer_support.h"

namespace kv::enginetest {

using Bytes = std::vector<uint8_t>;

// A clip of FFmpeg's test pattern as raw video, `name` in `dir`: `frames` frames of
// width x height at `fps` in the pixel format `pixfmt` ("bgr24", "pal8", "rgb555le"). Its path.
std::string MakeClip(const kv::peer::TempDir& dir, const std::string& name, int width, int height, int fps, int frames,
                     const std::string& pixfmt);

// FFmpeg's decoding of a clip through the filter chain `filters` (none when empty), as bottom-up
// BGR frames with unpadded rows, frame after frame.
Bytes FfmpegFrames(const kv::peer::TempDir& dir, const std::string& path, const std::string& filters = "");

// Unpadded rows of `width` 24-bit pixels, each padded to four bytes.
Bytes PadRows(const Bytes& packed, int width);

// The stream object's frames as AVIFile decodes them to 24 bits; in *depth (when given) the depth
// its frames are stored in (0 without a format).
Bytes StreamFrames(CMStream& stream, int* depth = nullptr);

// The video plug-in menu's items, id and text.
std::vector<std::pair<UINT, std::string>> PlugInMenuItems();
// The id of the plug-in menu's item `name` (0 when it lists none).
UINT PlugInMenuId(const std::string& name);

}  // namespace kv::enginetest
