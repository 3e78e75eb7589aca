// MessageBox: a modal box with a text, an optional icon and a row of buttons, made with the
// layer's own dialog and controls. A NULL caption shows "Error". The answer is the id of the
// button pressed (IDOK ... IDNO); Escape answers IDCANCEL when the box has a Cancel button, IDOK
// for a box with OK alone, and nothing otherwise; 0 when the box cannot be made.
// MB_APPLMODAL disables the owner, MB_TASKMODAL and MB_SYSTEMMODAL every other top-level window
// (MB_SYSTEMMODAL keeps the box on top as well). Tests answer boxes through the message-box seam
// (platform/testsupport/msgbox_seam.h), which records every call.
#pragma once

#include "platform/user/dialog.h"

// MB_OK, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION and MB_ICONASTERISK are in user.h.
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_NOFOCUS 0x8000
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_DEFMASK 0x0F00
#define MB_MODEMASK 0x3000
#define MB_MISCMASK 0xC000

KVAPI int MessageBox(HWND hwndOwner, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
