/*
 * Holds the process-wide limits on memory allocation in one static object.
 */
#include "platform/kernel/hooks.h"

namespace kv::hooks {

MemoryHooks& Memory() {
  static MemoryHooks h;
  return h;
}

}  // namespace kv::hooks
