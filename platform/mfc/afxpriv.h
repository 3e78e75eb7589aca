// The class library's private messages and string ids.
#pragma once

#define WM_SETMESSAGESTRING 0x0362  // wParam: a string id for the status bar (AFX_IDS_IDLEMESSAGE: the idle prompt)
#define WM_IDLEUPDATECMDUI 0x0363   // wParam: disable commands without a handler; the idle update pass
#define WM_INITIALUPDATE 0x0364     // views: the first update after creation
#define WM_COMMANDHELP 0x0365       // help on the current command
#define WM_HELPHITTEST 0x0366       // lParam: a client point; returns a help context
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368  // a control bar asks its frame to lay out again
#define WM_SIZEPARENT 0x0369    // the frame asks its bars for their room

#define AFX_IDS_APP_TITLE 0xE000    // the application's name (when the constructor gave none)
#define AFX_IDS_IDLEMESSAGE 0xE001  // the status bar's idle prompt
