// The conversion of a double to a 32-bit integer that the time arithmetic uses.
#pragma once

#include "platform/kernel/windef.h"

// Truncates toward zero and keeps the low 32 bits of the 64-bit integer, as the floating-point
// unit's chop mode did. Where there is no 64-bit integer (at or beyond +-2^63, infinities, NaN)
// the unit gave its "integer indefinite" 0x8000000000000000, whose low 32 bits are 0.
LONG TruncToLong(double x);
