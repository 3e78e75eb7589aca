// Bounded printf-style formatting with the platform's conversions.
//
// Conversions: %d %i %u %x %X %c %s and their l forms (%ld %li %lu %lx %lX take a 32-bit LONG or
// DWORD), flags '-' (left-justify), '0' (zero padding), '#' (0x or 0X before hexadecimal), a
// width, a precision (at most that many characters of a %s, at least that many digits of a
// number) and %%. A NULL %s prints "(null)". An unknown conversion character is copied as it is.
// There is no floating point and no '*' width. (No printf format checking: the l forms here are
// 32 bits, where the compiler's are 64.)
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/kernel/windef.h"

// The platform's formatted output never exceeds 1024 bytes, the terminating zero included.
#define WSPRINTF_MAX 1024

// Formats into buf, which must hold WSPRINTF_MAX bytes; longer output is cut at 1023 characters.
// Returns the number of characters stored, not counting the terminating zero.
KVAPI int wsprintf(LPSTR buf, LPCSTR format, ...);
KVAPI int wvsprintf(LPSTR buf, LPCSTR format, va_list args);

// Formats into buf of `size` bytes and never writes past it: at most size - 1 characters and a
// terminating zero (nothing at all when size is 0, and then buf may be NULL). Returns the length
// of the whole text, so a result of size or more means the text was cut.
KVAPI int kvsnprintf(LPSTR buf, size_t size, LPCSTR format, ...);
KVAPI int kvvsnprintf(LPSTR buf, size_t size, LPCSTR format, va_list args);
