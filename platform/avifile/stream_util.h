// Small helpers over any IAVIStream (internal).
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/avifile/format.h"

namespace kv::avi {

// The whole format at pos; false when the stream has none or it is too large.
bool ReadWholeFormat(PAVISTREAM s, LONG pos, Bytes& out);
bool StreamInfoOf(PAVISTREAM s, AVISTREAMINFO& out);

}  // namespace kv::avi
