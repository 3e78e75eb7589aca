// The clipboard: one per process, opened by one window at a time. Data are global memory handles
// (CF_BITMAP and CF_PALETTE GDI objects) that belong to the clipboard once SetClipboardData took
// them: EmptyClipboard frees them, and a reader of GetClipboardData never frees what it gets. A
// NULL handle promises the data; the owner is asked for it with WM_RENDERFORMAT when it is read.
// EmptyClipboard sends WM_DESTROYCLIPBOARD to the previous owner.
#pragma once

#include "platform/user/user.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

KVAPI BOOL OpenClipboard(HWND hwnd);  // FALSE while another window has it open
KVAPI BOOL CloseClipboard(void);
KVAPI BOOL EmptyClipboard(void);                          // the clipboard must be open; the opener becomes the owner
KVAPI HANDLE SetClipboardData(UINT format, HANDLE data);  // the handle, or NULL when not open
KVAPI HANDLE GetClipboardData(UINT format);               // NULL when not open or not there
KVAPI BOOL IsClipboardFormatAvailable(UINT format);
KVAPI int CountClipboardFormats(void);
KVAPI UINT EnumClipboardFormats(UINT format);     // the next format after `format` (0: the first); 0 at the end
KVAPI UINT RegisterClipboardFormat(LPCSTR name);  // 0xC000 and up; the same name (without case) gives the same number
KVAPI int GetClipboardFormatName(UINT format, LPSTR name, int cchMax);
KVAPI HWND GetClipboardOwner(void);
KVAPI HWND GetOpenClipboardWindow(void);
