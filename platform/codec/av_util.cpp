#include "platform/codec/av_util.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace kv::codec {

void QuietAvLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace kv::codec
