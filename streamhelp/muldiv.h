// a x b / c for 32-bit operands through a 64-bit product, which never overflows.
//
// c = 0 gives 0. A quotient that does not fit the result saturates at the result type's
// bounds (INT32_MIN or INT32_MAX for MULDIV32, 0xFFFFFFFF for the unsigned forms).
#pragma once

#include "platform/kernel/windef.h"

// Signed; rounded toward zero.
KVAPI LONG MULDIV32(LONG a, LONG b, LONG c);
// Unsigned; rounded to nearest, a half rounding up.
KVAPI DWORD MULDIVRN(DWORD a, DWORD b, DWORD c);
// Unsigned; rounded up.
KVAPI DWORD MULDIVRU(DWORD a, DWORD b, DWORD c);
// Unsigned; rounded down.
KVAPI DWORD MULDIVRD(DWORD a, DWORD b, DWORD c);
