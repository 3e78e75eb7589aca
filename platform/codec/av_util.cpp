/*
 * Sets libav's log threshold to fatal exactly once, even when threads race to the first call, and
 * upper-cases four-character codes byte by byte in place.
 */
#include "platform/codec/av_util.h"

#include <cctype>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace kv::codec {

void QuietAvLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

DWORD UpperFourcc(DWORD fcc) {
  DWORD out = 0;
  for (int i = 0; i < 4; ++i) {
    out |= static_cast<DWORD>(std::toupper(static_cast<unsigned char>(fcc >> (8 * i)))) << (8 * i);
  }
  return out;
}

}  // namespace kv::codec
