// GLIDEBAR: the slider control of window class "KorvelSlider", one thumb or two (stereo) that
// can be locked together, moved with the mouse or by messages, reporting every change to its
// parent as WM_COMMAND (wParam = the control's id, lParam = MAKELONG(the control, code)).
#pragma once

#include "platform/user/user.h"
#include "slider/ctlinfo.h"

#define SLIDER_CLASS "KorvelSlider"

// Window styles (low word of the window style).
#define SLDS_HORIZONTAL 0x0001  // without it the slider is vertical, the minimum at the bottom
#define SLDS_STEREO 0x0002      // two thumbs

// Messages.
#define SLDM_SETRANGE (WM_USER + 0)   // lParam = MAKELONG(min, max), signed 16-bit each
#define SLDM_GETRANGE (WM_USER + 1)   // -> MAKELONG(min, max)
#define SLDM_SETPOS (WM_USER + 2)     // wParam = position of thumb 1
#define SLDM_GETPOS (WM_USER + 3)     // -> position of thumb 1
#define SLDM_SETPOS2 (WM_USER + 4)    // wParam = position of thumb 2
#define SLDM_GETPOS2 (WM_USER + 5)    // -> position of thumb 2
#define SLDM_SETLOCK (WM_USER + 6)    // wParam = lock flag
#define SLDM_GETLOCK (WM_USER + 7)    // -> the lock flag
#define SLDM_SNAPVALUE (WM_USER + 8)  // wParam = a value -> the value its pixel maps back to

// Notification codes (HIWORD of lParam of WM_COMMAND).
#define SLDN_POSCHANGED 1   // the thumb of a one-thumb slider moved
#define SLDN_POS1CHANGED 2  // thumb 1 of a stereo slider moved
#define SLDN_POS2CHANGED 3  // thumb 2 of a stereo slider moved
#define SLDN_DBLCLK1 4      // double click on thumb 1
#define SLDN_DBLCLK2 5      // double click on thumb 2

// Window extra data (byte offsets for GetWindowWord and GetWindowLong).
#define SLDW_RANGE 0    // 32-bit MAKELONG(min, max)
#define SLDW_POS1 4     // position of thumb 1
#define SLDW_POS2 6     // position of thumb 2
#define SLDW_THUMB1 8   // pixel of thumb 1's near edge
#define SLDW_THUMB2 10  // pixel of thumb 2's near edge
#define SLDW_NOTIFY 12  // 1 once the control is set up
#define SLDW_LOCK 14    // the two thumbs move together
#define SLDW_BUSY 16    // set while a locked partner is being moved
#define SLDW_EXTRA 18

// The library's exports.
extern "C" {
int LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine);
int WEP(int nExitCode);
HGLOBAL SLIDERINFO(void);
BOOL SLIDERSTYLE(HWND hwndParent, HGLOBAL hCtlStyle, LPFNSTRTOID lpfnStrToId, LPFNIDTOSTR lpfnIdToStr);
WORD SLIDERFLAGS(DWORD dwStyle, LPSTR lpszBuffer, WORD wBufferSize);
LRESULT CALLBACK SLIDERWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SLIDERDLGFN(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
