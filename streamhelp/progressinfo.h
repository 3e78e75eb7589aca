// The progress record of long audio operations. A sender keeps it in its own memory and passes
// its address as lParam of SendMessage(window, message, wParam, lParam); the receiver may read it
// and set fCancel only during that call.
#pragma once

#include <cstdint>

#define PROGRESSINFO_TEXT 256

struct PROGRESSINFO {
  int16_t fCancel;   // set nonzero by the receiver to stop the work
  int16_t nPercent;  // 0 to 100
  char szText[PROGRESSINFO_TEXT];
};
typedef PROGRESSINFO* LPPROGRESSINFO;
static_assert(sizeof(PROGRESSINFO) == 260);
