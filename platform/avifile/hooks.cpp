/*
 * Keeps one process-wide set of hooks, built on first use.
 */
#include "platform/avifile/hooks.h"

namespace kv::hooks {

AviHooks& Avi() {
  static AviHooks h;
  return h;
}

}  // namespace kv::hooks
