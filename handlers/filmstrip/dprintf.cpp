/*
 * Formats a message into a stack buffer and hands it to OutputDebugString, keeping the WIN.INI
 * setting in a static after the first call, so a later change to it has no effect on the running
 * module.
 */
#include "handlers/filmstrip/dprintf.h"

#include <cstdarg>
#include <cstring>

#include "platform/kernel/format.h"
#include "platform/kernel/misc.h"
#include "platform/kernel/profile.h"

namespace {

constexpr size_t kBufferSize = 130;
int debugFlag = -1;  // -1 until the first message, then the WIN.INI setting

}  // namespace

void dprintf(LPCSTR format, ...) {
  if (debugFlag == -1) debugFlag = static_cast<int>(GetProfileInt("Debug", "REELKIT", 0));
  if (debugFlag == 0 || !format) return;
  char buffer[kBufferSize];
  size_t used = 0;
  if (*format == '!') {
    ++format;
  } else {
    static const char kPrefix[] = "REELKIT: ";
    // The 9 characters go in without their terminator, which leaves 121 of the 130 bytes for the
    // message.
    std::memcpy(buffer, kPrefix, sizeof kPrefix - 1);
    used = sizeof kPrefix - 1;
  }
  va_list args;
  va_start(args, format);
  kvvsnprintf(buffer + used, sizeof buffer - used, format, args);
  va_end(args);
  OutputDebugString(buffer);
}
