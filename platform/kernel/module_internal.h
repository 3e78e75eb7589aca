// Between the module table and the resource functions. Internal to the kernel.
#pragma once

#include "platform/kernel/windef.h"

namespace kv::detail {

// Drops the resource handles and loaded copies of a module that unloads.
void ForgetModuleResources(HINSTANCE module);

}  // namespace kv::detail
