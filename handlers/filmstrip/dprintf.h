// Debug output: with WIN.INI [Debug] REELKIT set to a nonzero number, messages go to
// OutputDebugString after the prefix "REELKIT: " (none when the format starts with '!').
#pragma once

#include "platform/kernel/windef.h"

// The platform's formatting (format.h): %ld, %lu and %lx take 32-bit values. Messages longer
// than the 130-character buffer are cut.
void dprintf(LPCSTR format, ...);
