/*
 * Reads the calling module's string table, and gives an empty text when the module or string is
 * not found.
 */
#include "handlers/common/ModuleString.h"

#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

namespace kv::handler {

int ModuleString(UINT id, LPSTR buf, int size) {
  kv::ModuleState* self = KV_THIS_MODULE();
  int n = self ? LoadString(self->instance, id, buf, size) : 0;
  if (n == 0 && size > 0) buf[0] = 0;
  return n;
}

}  // namespace kv::handler
