// The helpers of the dialog editor's entries (exported besides the entries themselves).
#pragma once

#include "platform/user/user.h"
#include "slider/ctlinfo.h"

extern "C" {
// A zero-filled CTLINFO with no types yet.
HGLOBAL SLIDERINFOALLOC(WORD wVersion, LPCSTR lpszClass, LPCSTR lpszTitle);
// Appends a type while fewer than 12 are there (TRUE), else FALSE.
BOOL SLIDERINFOADDTYPE(HGLOBAL hCtlInfo, WORD wType, WORD wWidth, WORD wHeight, DWORD dwStyle, LPCSTR lpszDescr);
}
