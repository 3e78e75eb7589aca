/*
 * Formats printf-style text into a caller's buffer, with the conversions d, i, u, x, X, c and s.
 * The variadic calls forward to the va_list ones, which put a Sink over the buffer and run
 * FormatTo. That parses each conversion into a Spec and passes the value to PutNumber or PutField
 * for padding. The Sink drops what does not fit but goes on counting, so wsprintf can return the
 * characters stored and kvsnprintf the length of the whole text.
 */
#include "platform/kernel/format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Collects output into a buffer of fixed size while counting the whole text.
class Sink {
 public:
  // One character is held back for the terminator. A null buffer gets size 0, so nothing is
  // written and only the count grows.
  Sink(char* buf, size_t size) : buf_(buf), size_(buf ? size : 0), limit_(size_ ? size_ - 1 : 0) {}

  void Put(char c) { Write(&c, 1); }

  void Write(const char* s, size_t n) {
    // stored_ never exceeds limit_, so the unsigned difference cannot wrap.
    size_t k = std::min(n, limit_ - stored_);
    if (k) std::memcpy(buf_ + stored_, s, k);
    stored_ += k;
    total_ += n;
  }

  void Repeat(char c, int64_t n) {
    // Callers pass width minus length as it comes; a negative result means that no padding is
    // needed.
    if (n <= 0) return;
    size_t k = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(limit_ - stored_)));
    if (k) std::memset(buf_ + stored_, c, k);
    stored_ += k;
    total_ += n;
  }

  // Terminates the buffer; returns the number of characters stored.
  size_t Finish() {
    if (size_) buf_[stored_] = '\0';
    return stored_;
  }

  int64_t total() const { return total_; }

 private:
  char* buf_;
  size_t size_;
  size_t limit_;
  size_t stored_ = 0;
  int64_t total_ = 0;
};

struct Spec {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;  // -1: none given
};

// Reads a run of decimal digits, saturating at INT_MAX.
int ReadNumber(const char*& p) {
  int64_t n = 0;
  while (*p >= '0' && *p <= '9') {
    // Limiting at each step keeps n far from overflow however many digits follow. Without digits
    // the result is 0, so "%.d" means precision 0.
    n = std::min<int64_t>(n * 10 + (*p - '0'), INT_MAX);
    ++p;
  }
  return static_cast<int>(n);
}

// Emits `body` (length n) in a field of spec.width, padded with spaces.
void PutField(Sink& out, const Spec& spec, const char* body, size_t n) {
  int64_t pad = static_cast<int64_t>(spec.width) - static_cast<int64_t>(n);
  if (!spec.left) out.Repeat(' ', pad);
  out.Write(body, n);
  if (spec.left) out.Repeat(' ', pad);
}

// Emits a number as prefix, leading zeros and digits, in a field of spec.width.
void PutNumber(Sink& out, const Spec& spec, uint32_t magnitude, unsigned base, bool upper, const char* prefix) {
  const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[16];
  size_t n = 0;
  // A zero value with precision 0 prints no digits at all, as in C.
  if (magnitude != 0 || spec.precision != 0) {
    char reversed[16];
    // Digits come out lowest first and are turned round below. A 32-bit value takes at most 10
    // digits in base 10 and 8 in base 16, so 16 places suffice.
    do {
      reversed[n++] = digitSet[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
    for (size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  }
  size_t prefixLength = std::strlen(prefix);
  int64_t zeros = spec.precision > static_cast<int>(n) ? spec.precision - static_cast<int64_t>(n) : 0;
  int64_t body = static_cast<int64_t>(prefixLength) + zeros + static_cast<int64_t>(n);
  int64_t pad = spec.width - body;
  // Zero padding goes between sign and digits: "%06d" of -42 has a body of 3 and a pad of 3, which
  // gives "-00042". The '-' flag or a given precision switches it off.
  if (spec.zero && !spec.left && spec.precision < 0) {
    zeros += std::max<int64_t>(pad, 0);
    pad = 0;
  }
  if (!spec.left) out.Repeat(' ', pad);
  out.Write(prefix, prefixLength);
  out.Repeat('0', zeros);
  out.Write(digits, n);
  if (spec.left) out.Repeat(' ', pad);
}

void FormatTo(Sink& out, const char* p, va_list args) {
  if (!p) return;
  while (*p) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    ++p;
    Spec spec;
    for (;; ++p) {
      if (*p == '-') {
        spec.left = true;
      } else if (*p == '0') {
        spec.zero = true;
      } else if (*p == '#') {
        spec.alternate = true;
      } else {
        break;
      }
    }
    spec.width = ReadNumber(p);
    if (*p == '.') {
      ++p;
      spec.precision = ReadNumber(p);
    }
    if (*p == 'l') ++p;  // LONG and DWORD are the width of int here
    char type = *p;
    // A format that ends inside a conversion stops here, before p could step past the terminator:
    // "50%" gives "50".
    if (type == '\0') break;
    ++p;
    switch (type) {
      case 'd':
      case 'i': {
        int32_t v = va_arg(args, int32_t);
        // Negating as unsigned also works for the lowest value, which has no positive int32_t:
        // -2147483648 gives 2147483648.
        uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        PutNumber(out, spec, magnitude, 10, false, v < 0 ? "-" : "");
        break;
      }
      case 'u':
        PutNumber(out, spec, va_arg(args, uint32_t), 10, false, "");
        break;
      case 'x':
      case 'X':
        // The prefix is added for zero too, so "%#x" of 0 gives "0x0", where C's printf gives "0".
        PutNumber(out, spec, va_arg(args, uint32_t), 16, type == 'X',
                  spec.alternate ? (type == 'X' ? "0X" : "0x") : "");
        break;
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        PutField(out, spec, &c, 1);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        // With a precision at most that many characters are examined, so the text then needs no
        // terminator within them.
        size_t n = spec.precision >= 0 ? strnlen(s, static_cast<size_t>(spec.precision)) : std::strlen(s);
        PutField(out, spec, s, n);
        break;
      }
      default:  // %% and unknown conversions copy the character
        out.Put(type);
        break;
    }
  }
}

}  // namespace

int wvsprintf(LPSTR buf, LPCSTR format, va_list args) {
  // buf must have room for WSPRINTF_MAX characters, terminator included; longer text is cut there.
  Sink out(buf, WSPRINTF_MAX);
  FormatTo(out, format, args);
  return static_cast<int>(out.Finish());
}

int wsprintf(LPSTR buf, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(buf, format, args);
  va_end(args);
  return n;
}

// A result of size or more tells that the text was cut: "hello" into a size of 4 stores "hel" and
// returns 5. A null buffer just measures the text.
int kvvsnprintf(LPSTR buf, size_t size, LPCSTR format, va_list args) {
  Sink out(buf, size);
  FormatTo(out, format, args);
  out.Finish();
  return static_cast<int>(std::min<int64_t>(out.total(), INT_MAX));
}

int kvsnprintf(LPSTR buf, size_t size, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = kvvsnprintf(buf, size, format, args);
  va_end(args);
  return n;
}
