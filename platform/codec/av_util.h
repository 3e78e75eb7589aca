// Shared libav helpers.
#pragma once

#include "platform/kernel/windef.h"

namespace kv::codec {

// Keeps libav's diagnostics about corrupt input off stderr (set once per process).
void QuietAvLog();

// A four-character code in upper case, for matching codes without regard to case.
DWORD UpperFourcc(DWORD fcc);

}  // namespace kv::codec
