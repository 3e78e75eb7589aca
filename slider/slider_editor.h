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

#include "platform/user/dialog.h"

extern "C" {
// Runs the style dialog with the editor's CTLSTYLE and callbacks attached to hwndParent as the
// property "CtlDlgStyleData"; TRUE when it ended with OK.
BOOL SLIDERSTYLEDIALOG(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndParent, DLGPROC lpfnDlg, LPARAM lParam,
                       HGLOBAL hCtlStyle, LPFNSTRTOID lpfnStrToId, LPFNIDTOSTR lpfnIdToStr);
// The CTLSTYLE of the style dialog's parent, locked (NULL without the property); and unlocked.
LPCTLSTYLE SLIDERSTYLELOCK(HWND hDlg);
BOOL SLIDERSTYLEUNLOCK(HWND hDlg);
// The editor's id-to-text callback on the control's id; its answer.
WORD SLIDERIDTOTEXT(HWND hDlg, LPSTR lpszText, WORD wSize);
// The editor's text-to-id callback; a valid answer (low word nonzero) stores its high word as the
// control's id. Its answer.
DWORD SLIDERTEXTTOID(HWND hDlg, LPSTR lpszText);
}
