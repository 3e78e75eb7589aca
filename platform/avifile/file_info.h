// The AVIFILEINFO of a file, computed from its streams (internal).
#pragma once

#include <vector>

#include "platform/avifile/avifile.h"
#include "platform/avifile/format.h"

namespace kv::avi {

struct StreamView {
  const AVISTREAMINFO* info;
  const Bytes* format;  // may be empty
};

// Frame size from the first video stream, the time base of the first video stream (else the
// first stream), the length of the longest stream in that time base.
AVIFILEINFO FileInfoOf(const std::vector<StreamView>& streams, DWORD caps, const char* fileType);

// A stream's length in another time base (scale / rate), rounded up.
DWORD LengthIn(const AVISTREAMINFO& si, DWORD scale, DWORD rate);

}  // namespace kv::avi
