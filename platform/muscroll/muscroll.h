// MUSCROLL: the spin-button control of window class "MicroScroll", loaded as "MUSCROLL.DLL"
// (muscroll.so). Its upper half steps up, its lower half down: a click sends its associate (an
// edit, or the parent while none is set) WM_VSCROLL with SB_LINEUP or SB_LINEDOWN and
// lParam = MAKELONG(0, the spin's window), again every MSM_REPEATRATE ms on the clock while the
// button is held over that half once MSM_REPEATDELAY ms have passed, and SB_ENDSCROLL when it is
// released.
#pragma once

#include "platform/user/user.h"

#define MICROSCROLL_CLASS "MicroScroll"

// wParam = the associate's window; returns the previous one.
#define MSM_SETASSOCIATE (WM_USER + 1)

#define MSM_REPEATDELAY 400
#define MSM_REPEATRATE 100
