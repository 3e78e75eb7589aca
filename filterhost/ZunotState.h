// The state of ZUNOT shared by all its tools.
#pragma once

#include "platform/kernel/windef.h"

struct ZunotState {
  int16_t abortFlag = 0;          // set by Escape, a close command or ZUNOTOOL_ABORT; cleared by a run
  HWND progressWindow = nullptr;  // where MYPROGRESSPROC sends WM_FILTERPROGRESS
  int callDepth = 0;              // plug-in calls in progress (a run or an About box)
};

ZunotState& Zunot();
