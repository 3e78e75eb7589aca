// Arithmetic, version, error mode, debug output and the string helpers of the platform.
#pragma once

#include "platform/kernel/windef.h"

// a * b / c through a 64-bit product, rounded to nearest (halves away from zero); -1 when c is 0
// or the result does not fit 32 bits.
KVAPI int MulDiv(int a, int b, int c);

// 0x030A: version 3.10 as major * 256 + minor.
KVAPI DWORD GetVersion(void);

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
// Stores the mode and returns the previous one (it changes nothing else here).
KVAPI UINT SetErrorMode(UINT mode);

// Sends text to the debug sink (standard error unless a test installed its own).
KVAPI void OutputDebugString(LPCSTR text);

#define UnlockData(x) ((void)(x))
#define LockData(x) ((void)(x))

// Strings. lstrcpy and lstrcat trust the caller's buffer, as the platform does; lstrcpyn copies
// at most n - 1 characters and a NUL. NULL strings count as empty where the platform allowed it.
KVAPI LPSTR lstrcpy(LPSTR dst, LPCSTR src);
KVAPI LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n);
KVAPI LPSTR lstrcat(LPSTR dst, LPCSTR src);
KVAPI int lstrlen(LPCSTR s);
KVAPI int lstrcmp(LPCSTR a, LPCSTR b);   // byte order
KVAPI int lstrcmpi(LPCSTR a, LPCSTR b);  // without case (ASCII letters)

// Character case. A "string" whose pointer value is below 0x10000 is a single character in the
// low byte (the platform's convention): the changed character comes back the same way.
KVAPI LPSTR AnsiUpper(LPSTR s);
KVAPI LPSTR AnsiLower(LPSTR s);
KVAPI UINT AnsiUpperBuff(LPSTR s, UINT n);
KVAPI UINT AnsiLowerBuff(LPSTR s, UINT n);
KVAPI LPSTR AnsiNext(LPCSTR s);  // the next character (single-byte here); stays on the NUL
KVAPI LPSTR AnsiPrev(LPCSTR start, LPCSTR s);
KVAPI BOOL IsCharAlpha(char c);
KVAPI BOOL IsCharAlphaNumeric(char c);
KVAPI BOOL IsCharUpper(char c);
KVAPI BOOL IsCharLower(char c);
KVAPI BOOL IsDBCSLeadByte(BYTE c);  // always FALSE

// Run-time library conversions: the digits of value in radix (2..36) into buf, which must hold
// 33 characters for radix 2 (12 for radix 10); _ltoa and _itoa write a '-' for negative values in
// radix 10. Returns buf.
KVAPI char* _ltoa(LONG value, char* buf, int radix);
KVAPI char* _itoa(int value, char* buf, int radix);
KVAPI char* _ultoa(ULONG value, char* buf, int radix);
KVAPI int _stricmp(const char* a, const char* b);
KVAPI int _strnicmp(const char* a, const char* b, size_t n);
KVAPI char* _strupr(char* s);
KVAPI char* _strlwr(char* s);
