/*
 * Wraps two IAVIStream calls so that a null stream and a failed call both come back as false.
 */
#include "platform/avifile/stream_util.h"

namespace kv::avi {

bool ReadWholeFormat(PAVISTREAM s, LONG pos, Bytes& out) {
  out.clear();
  LONG size = 0;
  if (!s || FAILED(s->ReadFormat(pos, nullptr, &size)) || size <= 0 || static_cast<size_t>(size) > kMaxFormatBytes)
    return false;
  out.resize(static_cast<size_t>(size));
  // The second call may deliver fewer bytes than the first announced, so the buffer is then cut to
  // what arrived.
  LONG got = size;
  if (FAILED(s->ReadFormat(pos, out.data(), &got)) || got <= 0 || got > size) return false;
  out.resize(static_cast<size_t>(got));
  return true;
}

bool StreamInfoOf(PAVISTREAM s, AVISTREAMINFO& out) {
  out = AVISTREAMINFO{};
  return s && SUCCEEDED(s->Info(&out, sizeof out));
}

}  // namespace kv::avi
