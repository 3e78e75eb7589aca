// Strings of the calling handler module's own string table.
#pragma once

#include "platform/kernel/windef.h"

namespace kv::handler {

// Loads string id of the module into buf (at most size - 1 characters); 0 and an empty buf
// when there is no such string.
int ModuleString(UINT id, LPSTR buf, int size);

}  // namespace kv::handler
