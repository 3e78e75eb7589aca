/*
 * Converts between the text of an edit, a level and a slider position. Parsing and formatting keep
 * to a decimal point whatever the user's locale, so text written by FormatLevel can be read back
 * by ParseLevel. Slider positions are hundredths of a level.
 */
#include "streamhelp/dlgtext.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kv::sndweave {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double ParseLevel(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* begin = p;
  bool digits = false;
  while (isDigit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, digits = true;
  }
  // A lone sign or point is no number.
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent counts only with a digit behind it: "2e+" reads as 2, "15e-1" as 1.5.
    if (isDigit(*q)) {
      while (isDigit(*q)) ++q;
      p = q;
    }
  }
  // The prefix is plain decimal now: the C locale's conversion reads it, overflow and all.
  const std::string number(begin, p);
  // Created once and kept for later calls. If it cannot be made, strtod uses the current locale.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const double value = c ? strtod_l(number.c_str(), nullptr, c) : std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

LONG ParseMilliseconds(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // The cap is one above INT32_MAX so that -2147483648 can still be reached; a positive value is
    // brought down below.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;  // saturated; keeps no overflow
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(value);
}

std::string FormatLevel(double value) {
  // The largest double has 309 digits before the point; with sign, point and two decimals that is
  // 313 characters.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return "0.00";
  return std::string(buffer, end);
}

int SliderPosition(double value) {
  const double p = value * 100;
  // Written as a negation so that NaN lands here too, since converting it to int is undefined.
  if (!(p > INT16_MIN)) return std::isnan(p) ? 0 : INT16_MIN;
  if (p >= INT16_MAX) return INT16_MAX;
  return static_cast<int>(p);
}

double PositionLevel(int position) { return static_cast<float>(position) * 0.01f; }

// The minimum is tested last and wins if the bounds are crossed; NaN passes unchanged.
double ClampLevel(double value, double minimum, double maximum) {
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  return value;
}

}  // namespace kv::sndweave
