/*
 * Supplies rounding arithmetic, number-to-text conversion, debug output and string helpers. The
 * functions that change case go through lower and upper, which touch ASCII letters only, and the
 * caseless comparisons fold through lower as well. _itoa calls _ltoa, and _ltoa and _ultoa share
 * toText. The state kept here is the error mode, an atomic, and the debug sink behind its own
 * mutex.
 */
#include "platform/kernel/misc.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/hooks.h"

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  bool negative = (p < 0) != (c < 0);
  // Works on magnitudes, so that rounding is the same on both sides of zero. Subtracting from an
  // unsigned 0 avoids overflow for the lowest int.
  uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
  uint64_t uc = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  // For 7 * 1 / 2 this is (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
  uint64_t q = (up + uc / 2) / uc;  // halves round away from zero
  // The negative range reaches one further than the positive one, so each sign has its own limit.
  if (negative ? q > 0x80000000ull : q > 0x7FFFFFFFull) return -1;
  return negative ? static_cast<int>(-static_cast<int64_t>(q)) : static_cast<int>(q);
}

DWORD GetVersion(void) { return 0x030A; }

namespace {

std::atomic<UINT> errorMode{0};

struct DebugSink {
  std::mutex mutex;
  std::function<void(const char*)> sink;
};
DebugSink& debugSink() {
  static DebugSink* s = new DebugSink;  // lives until exit
  return *s;
}

// True for a null pointer too, so AnsiUpper and AnsiLower return null for null instead of reading
// from it.
bool isSingleChar(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

char* toText(uint64_t magnitude, bool negative, char* buf, int radix) {
  if (!buf) return buf;
  // A radix out of range gives an empty string.
  if (radix < 2 || radix > 36) {
    buf[0] = 0;
    return buf;
  }
  // Room for the 64 binary digits of the largest magnitude.
  char digits[72];
  int n = 0;
  // Digits come out lowest first and are copied in reverse below. The loop runs at least once, so
  // 0 gives "0".
  do {
    unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude);
  char* out = buf;
  if (negative) *out++ = '-';
  while (n) *out++ = digits[--n];
  *out = 0;
  return buf;
}

}  // namespace

UINT SetErrorMode(UINT mode) { return errorMode.exchange(mode); }

void OutputDebugString(LPCSTR text) {
  if (!text) return;
  DebugSink& d = debugSink();
  std::lock_guard lock(d.mutex);
  if (d.sink) {
    // The sink runs with the mutex held, so it must not call OutputDebugString or SetDebugSink
    // itself.
    d.sink(text);
  } else {
    std::fputs(text, stderr);
  }
}

namespace kv::hooks {
void SetDebugSink(std::function<void(const char*)> sink) {
  DebugSink& d = debugSink();
  std::lock_guard lock(d.mutex);
  d.sink = std::move(sink);
}
}  // namespace kv::hooks

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return std::strcpy(dst, src ? src : "");
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n) {
  if (!dst || n <= 0) return dst;
  if (!src) src = "";
  int i = 0;
  // Stops one short of n to leave room for the NUL; with n = 1 only the NUL is stored.
  for (; i < n - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  return std::strcat(dst, src ? src : "");
}

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int lstrcmp(LPCSTR a, LPCSTR b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  // Reduces the result of strcmp, whose size is unspecified, to -1, 0 or 1.
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) { return _stricmp(a ? a : "", b ? b : ""); }

LPSTR AnsiUpper(LPSTR s) {
  if (isSingleChar(s))
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(upper(static_cast<BYTE>(reinterpret_cast<uintptr_t>(s)))));
  for (char* p = s; *p; ++p) *p = static_cast<char>(upper(static_cast<unsigned char>(*p)));
  return s;
}

LPSTR AnsiLower(LPSTR s) {
  if (isSingleChar(s))
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(lower(static_cast<BYTE>(reinterpret_cast<uintptr_t>(s)))));
  for (char* p = s; *p; ++p) *p = static_cast<char>(lower(static_cast<unsigned char>(*p)));
  return s;
}

UINT AnsiUpperBuff(LPSTR s, UINT n) {
  if (!s) return 0;
  // Runs over exactly n characters and does not stop at a NUL.
  for (UINT i = 0; i < n; ++i) s[i] = static_cast<char>(upper(static_cast<unsigned char>(s[i])));
  return n;
}

UINT AnsiLowerBuff(LPSTR s, UINT n) {
  if (!s) return 0;
  for (UINT i = 0; i < n; ++i) s[i] = static_cast<char>(lower(static_cast<unsigned char>(s[i])));
  return n;
}

LPSTR AnsiNext(LPCSTR s) {
  if (!s) return nullptr;
  return const_cast<LPSTR>(*s ? s + 1 : s);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR s) {
  if (!s) return nullptr;
  // Never goes back past start; at or before start the pointer comes back unchanged.
  return const_cast<LPSTR>(s > start ? s - 1 : s);
}

// The cast keeps characters above 127 from reaching isalpha as negative values, for which it is
// undefined. This test follows the C locale, while IsCharUpper and IsCharLower compare ASCII
// ranges.
BOOL IsCharAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharAlphaNumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharUpper(char c) { return (c >= 'A' && c <= 'Z') ? TRUE : FALSE; }
BOOL IsCharLower(char c) { return (c >= 'a' && c <= 'z') ? TRUE : FALSE; }
BOOL IsDBCSLeadByte(BYTE) { return FALSE; }

char* _ltoa(LONG value, char* buf, int radix) {
  bool negative = value < 0 && radix == 10;
  // Outside radix 10 the 32-bit pattern is shown unsigned: -1 in radix 16 gives "ffffffff". The
  // step through uint32_t stops the sign from spreading into the upper 32 bits.
  uint64_t m = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                        : static_cast<uint64_t>(static_cast<uint32_t>(value));
  return toText(m, negative, buf, radix);
}

char* _itoa(int value, char* buf, int radix) { return _ltoa(static_cast<LONG>(value), buf, radix); }

char* _ultoa(ULONG value, char* buf, int radix) { return toText(value, false, buf, radix); }

int _stricmp(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    // Letters compare as lower case and bytes as unsigned, so '_' (95) sorts before 'A', which
    // counts as 'a' (97).
    int d = lower(*x) - lower(*y);
    if (d != 0) return d < 0 ? -1 : 1;
    // Both strings end here, because the characters were just found equal.
    if (!*x) return 0;
  }
}

int _strnicmp(const char* a, const char* b, size_t n) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (; n; --n, ++x, ++y) {
    int d = lower(*x) - lower(*y);
    if (d != 0) return d < 0 ? -1 : 1;
    if (!*x) return 0;
  }
  // No difference within n characters, which includes n = 0.
  return 0;
}

char* _strupr(char* s) {
  if (s) AnsiUpperBuff(s, static_cast<UINT>(std::strlen(s)));
  return s;
}

char* _strlwr(char* s) {
  if (s) AnsiLowerBuff(s, static_cast<UINT>(std::strlen(s)));
  return s;
}
