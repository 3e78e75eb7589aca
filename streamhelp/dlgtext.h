// The texts and numbers of the parameter dialogs: levels shown with two decimals, read back like
// the C library's atof and atol but strictly decimal ("nan", "inf" and hexadecimal text are no
// number), whatever the locale.
#pragma once

#include <string>

#include "platform/kernel/windef.h"

namespace kv::sndweave {

// A decimal number at the start of the text: leading white space, an optional sign, digits with
// an optional point, an optional exponent; the rest is ignored. No number gives 0; one too large
// for a double gives an infinity of its sign.
double ParseLevel(const char* text);
// A decimal integer at the start of the text: leading blanks and tabs, an optional sign, digits
// up to the first other character. No number gives 0; values beyond 32 bits saturate.
LONG ParseMilliseconds(const char* text);
// The text of a level with two decimals ("0.29", "-1.00").
std::string FormatLevel(double value);

// A level's slider position: trunc(value x 100), within the 16-bit range.
int SliderPosition(double value);
// A slider position's level: p x 0.01 in single precision (29 gives 0.29).
double PositionLevel(int position);
// Above the maximum becomes the maximum, then below the minimum the minimum.
double ClampLevel(double value, double minimum, double maximum);

}  // namespace kv::sndweave
