// The window manager of the platform layer: classes, windows, messages, painting, input,
// focus, capture, timers, cursors and the caret, with the platform's names and values.
//
// Messages keep the 16-bit packings everywhere: a window handle that travels in lParam sits in
// one 16-bit half (WM_COMMAND: wParam = id, lParam = MAKELONG(hwndCtl, code); WM_HSCROLL and
// WM_VSCROLL: wParam = code, lParam = MAKELONG(pos, hwndCtl); WM_ACTIVATE: wParam = state,
// lParam = MAKELONG(hwndOther, fMinimized); WM_CTLCOLOR: lParam = MAKELONG(hwndCtl, type);
// WM_PARENTNOTIFY: wParam = event, lParam = MAKELONG(hwndChild, id) or the point).
#pragma once

#include "platform/kernel/windef.h"

// ---------------------------------------------------------------------------------------------
// Callbacks and records

typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);
// The enumeration goes on while this returns nonzero, so a callback that forgets to return TRUE
// stops it after the first window.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef BOOL(CALLBACK* PROPENUMPROC)(HWND, LPCSTR, HANDLE);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Bytes a class reserves in each of its windows, reached by offsets from 0. A pointer kept there
  // needs sizeof(LONG_PTR), 8 on a 64-bit machine, not the 4 of a LONG.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // The + 1 keeps colour index 0 (COLOR_SCROLLBAR) apart from a null brush; COLOR_WINDOW, 5, is
  // stored as 6.
  HBRUSH hbrBackground;  // a brush, or a COLOR_* index + 1
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

// The fields run in the reverse order of CreateWindowEx's parameters, so cy comes before cx and y
// before x; a positional initialiser in call order would swap sizes and positions.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;  // the child id for child windows
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// BeginPaint fills the record and EndPaint needs the same one back, so it has to live unchanged
// from one call to the other.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// The members are SetWindowPos's parameters in the same order. A handler of WM_WINDOWPOSCHANGING
// may edit them to change the move before it happens; a position or size counts only while flags
// lacks SWP_NOMOVE or SWP_NOSIZE.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

// Comes with WM_NCCALCSIZE when wParam is nonzero; otherwise lParam points to a single RECT.
// rgrc[0] holds the new window rectangle on entry and has to hold the new client rectangle on
// return, so input and output share one slot.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};
typedef NCCALCSIZE_PARAMS* LPNCCALCSIZE_PARAMS;

// Owner-draw records (the controls fill them).
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  // A DWORD holds no 64-bit pointer, so an item that stands for an object needs an index or a key
  // here.
  DWORD itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// Carries no window handle, so the owner tells its controls apart by CtlID. The record goes both
// ways: the owner writes itemHeight, and itemWidth for menus.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  DWORD itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD itemData;
};

struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD itemData1;
  UINT itemID2;
  DWORD itemData2;
};

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// State bits that can occur together, such as ODS_SELECTED | ODS_FOCUS = 0x0011, so each is tested
// with a mask, not by equality.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// ---------------------------------------------------------------------------------------------
// Messages

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Comes from the update region rather than from a posted entry: a handler that does not validate
// the region, with BeginPaint or by DefWindowProc, is asked to paint again and again.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends the message loop: GetMessage returns 0 for it, so it is not dispatched to a window
// procedure.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
// The last message of a window, after WM_DESTROY. Per-window data freed in WM_DESTROY can still be
// reached by a later message, so this is the place to release what the window procedure itself
// depends on.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The ten non-client mouse messages, move to middle double click, lie 0x160 below their client
// ones: 0x00A0 matches WM_MOUSEMOVE 0x0200 and 0x00A3 matches WM_LBUTTONDBLCLK 0x0203. The order
// of both blocks has to stay the same for that to hold.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// Same value as WM_KEYDOWN, as a lower bound for filters: WM_KEYFIRST to WM_KEYLAST spans 0x0100
// to 0x0108. The two names cannot both be case labels in one switch.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// Each system variant is its plain message plus 4, here 0x0100 + 4; WM_SYSCHAR is WM_CHAR 0x0102 +
// 4.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_SYSTIMER 0x0118
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_DROPFILES 0x0233
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// WM_CTLCOLOR types (HIWORD of lParam)
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_ACTIVATE states
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SIZE types
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
#define SIZENORMAL SIZE_RESTORED
#define SIZEICONIC SIZE_MINIMIZED
#define SIZEFULLSCREEN SIZE_MAXIMIZED

// WM_SHOWWINDOW reasons (lParam)
#define SW_PARENTCLOSING 1
// These are reasons, not ShowWindow commands, although the numbers overlap: 2 is SW_OTHERZOOM here
// and SW_SHOWMINIMIZED there.
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// WM_NCCALCSIZE results
#define WVR_ALIGNTOP 0x0010
#define WVR_ALIGNLEFT 0x0020
#define WVR_ALIGNBOTTOM 0x0040
#define WVR_ALIGNRIGHT 0x0080
#define WVR_HREDRAW 0x0100
#define WVR_VREDRAW 0x0200
#define WVR_REDRAW (WVR_HREDRAW | WVR_VREDRAW)
#define WVR_VALIDRECTS 0x0400

// WM_NCHITTEST codes
#define HTERROR (-2)
// Negative like HTERROR, so a hit code taken from a 16-bit half has to be sign-extended: -1
// travels as 0xFFFF and would read as 65535.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
// Lets one range test, 10 to 17, catch the four edges and four corners. The eight codes must stay
// adjacent; HTBORDER, 18, lies just outside.
#define HTSIZEFIRST HTLEFT
#define HTSIZELAST HTBOTTOMRIGHT

// WM_SYSCOMMAND codes (compare wParam & 0xFFF0)
#define SC_SIZE 0xF000
// The low four bits may carry a detail such as the part of the window that was hit, so a command
// can arrive as 0xF012 and still be SC_MOVE after the mask.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

// WM_PARENTNOTIFY events (the button messages use the message number)
// Scroll bar codes (WM_HSCROLL/WM_VSCROLL wParam) and bars
#define SB_LINEUP 0
// Vertical and horizontal names share values, so one handler can serve WM_HSCROLL and WM_VSCROLL.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
// The position is meaningful for this code and SB_THUMBTRACK. It travels in 16 bits, so 70000
// would arrive as 4464.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
// A second set of numbers that picks the bar and has nothing to do with the codes above: 0 is
// SB_HORZ here and SB_LINEUP there.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// Mouse key flags (wParam of mouse messages)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---------------------------------------------------------------------------------------------
// Styles

#define WS_OVERLAPPED 0x00000000L
// WS_OVERLAPPED is 0 and cannot be tested with a mask; a window is overlapped when it has neither
// this bit nor WS_CHILD.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER | WS_DLGFRAME. A test has to read (style & WS_CAPTION) == WS_CAPTION, since
// a nonzero result also comes from a window with just a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Same bit as WS_GROUP, just as WS_MAXIMIZEBOX is the same as WS_TABSTOP. Which reading applies
// depends on the window: a control in a dialog has groups and tab stops, a captioned window has
// boxes.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// The smallest int, -2147483648, far outside screen coordinates. Compare with it before doing
// arithmetic, as an added offset hides it and a subtraction overflows.
#define CW_USEDEFAULT ((int)0x80000000)

// ---------------------------------------------------------------------------------------------
// Window relations, positions and showing

#define HWND_DESKTOP ((HWND)0)
// Same value as HWND_DESKTOP; the parameter decides. 0 as insert-after means the top of the order,
// 0 as a window to map points from means the screen.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_BROADCAST ((HWND)0xFFFF)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// Negative indexes name built-in members; offsets from 0 up address the class's cbWndExtra bytes,
// so the two cannot collide.
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_HINSTANCE GWW_HINSTANCE
#define GWL_HWNDPARENT GWW_HWNDPARENT
#define GWL_ID GWW_ID

#define GCL_MENUNAME (-8)
#define GCW_HBRBACKGROUND (-10)
// Class indexes reuse numbers of the window ones with other meanings: -12 is the cursor here and
// the id in GWW_ID. Passing one to the other family of functions compiles but names the wrong
// member.
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)
#define GCW_ATOM (-32)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Several flags switch something off, so 0 moves, resizes, reorders and activates. To apply a
// changed frame style and nothing else, combine NOSIZE, NOMOVE, NOZORDER, NOACTIVATE and
// FRAMECHANGED: 0x01 + 0x02 + 0x04 + 0x10 + 0x20 = 0x37.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// RedrawWindow flags
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// Cancels what RDW_INVALIDATE requests; NOINTERNALPAINT, NOERASE and NOFRAME do the same for their
// counterparts. With neither flag of a pair given, that part of the state stays as it is.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ScrollWindowEx flags
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004

// PeekMessage flags
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is 0, so without this bit the message stays queued and a loop that peeks again gets
// the same one.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---------------------------------------------------------------------------------------------
// System metrics and colours

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_RESERVED1 24
#define SM_RESERVED2 25
#define SM_RESERVED3 26
#define SM_RESERVED4 27
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
// One past the last index, 42, so it can size a table.
#define SM_CMETRICS 43

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
// Unlike SM_CMETRICS this is the last valid index, 20, so a colour table needs COLOR_ENDCOLORS + 1
// = 21 entries.
#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT

// ---------------------------------------------------------------------------------------------
// Cursors and icons (LoadCursor(NULL, IDC_*), LoadIcon(NULL, IDI_*))

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

// The numbers repeat those of the cursors, 32512 being IDC_ARROW as well; the loading function,
// LoadIcon or LoadCursor, tells them apart.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// MessageBeep types
#define MB_OK 0x0000
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
// 0x0030 is the hand and question bits together, so the icon is a number in a field: compare type
// & 0x00F0 instead of testing single bits.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040

// ---------------------------------------------------------------------------------------------
// Virtual keys

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
#define VK_NUMPAD0 0x60
// Equal to the character 'a', 0x61. Letter keys use the capital's code, so a lower-case letter
// given as a virtual key means a different key.
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// ---------------------------------------------------------------------------------------------
// Window classes

// A class atom where a class name goes (CreateWindow, FindWindow, GetClassInfo).
#define MAKEINTATOM(i) ((LPCSTR)(uintptr_t)(WORD)(i))

KVAPI ATOM RegisterClass(const WNDCLASS* lpWndClass);
KVAPI BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
KVAPI BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS* lpWndClass);
KVAPI int GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName);
KVAPI WORD GetClassWord(HWND hwnd, int nIndex);
KVAPI WORD SetClassWord(HWND hwnd, int nIndex, WORD wNewWord);
KVAPI LONG GetClassLong(HWND hwnd, int nIndex);
KVAPI LONG SetClassLong(HWND hwnd, int nIndex, LONG nVal);
// The pointer-sized members (GCL_WNDPROC, GCL_MENUNAME) and any other index.
KVAPI LONG_PTR GetClassLongPtr(HWND hwnd, int nIndex);
KVAPI LONG_PTR SetClassLongPtr(HWND hwnd, int nIndex, LONG_PTR nVal);

// ---------------------------------------------------------------------------------------------
// Windows

KVAPI HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                        int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// hMenu has two jobs: a menu for a top-level window, the numeric id for a WS_CHILD one, which
// GetDlgCtrlID and GetDlgItem then use.
KVAPI HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
KVAPI BOOL DestroyWindow(HWND hwnd);
KVAPI BOOL IsWindow(HWND hwnd);
KVAPI BOOL IsChild(HWND hwndParent, HWND hwnd);
KVAPI HWND GetParent(HWND hwnd);
KVAPI HWND SetParent(HWND hwndChild, HWND hwndNewParent);
KVAPI HWND GetWindow(HWND hwnd, UINT uCmd);
KVAPI HWND GetTopWindow(HWND hwnd);
KVAPI HWND GetNextWindow(HWND hwnd, UINT uFlag);
KVAPI HWND GetDesktopWindow(void);
KVAPI int GetDlgCtrlID(HWND hwnd);
KVAPI HWND GetDlgItem(HWND hwndParent, int nID);
KVAPI BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
KVAPI BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
KVAPI HWND FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName);

KVAPI WORD GetWindowWord(HWND hwnd, int nIndex);
KVAPI WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord);
KVAPI LONG GetWindowLong(HWND hwnd, int nIndex);
KVAPI LONG SetWindowLong(HWND hwnd, int nIndex, LONG dwNewLong);
// A window procedure does not fit a LONG on this machine: GetWindowLong and SetWindowLong with
// GWL_WNDPROC fail (0), and subclassing goes through these two, which take every index (and read
// or write a pointer's width at a byte offset into the extra bytes).
KVAPI LONG_PTR GetWindowLongPtr(HWND hwnd, int nIndex);
// Returns the value it replaces. When subclassing, keep it and hand unhandled messages to it
// through CallWindowProc, or the original behaviour is lost.
KVAPI LONG_PTR SetWindowLongPtr(HWND hwnd, int nIndex, LONG_PTR dwNewLong);

KVAPI BOOL SetProp(HWND hwnd, LPCSTR lpszProp, HANDLE hData);
KVAPI HANDLE GetProp(HWND hwnd, LPCSTR lpszProp);
KVAPI HANDLE RemoveProp(HWND hwnd, LPCSTR lpszProp);
KVAPI int EnumProps(HWND hwnd, PROPENUMPROC lpEnumFunc);

KVAPI BOOL ShowWindow(HWND hwnd, int nCmdShow);
KVAPI BOOL IsWindowVisible(HWND hwnd);
KVAPI BOOL IsIconic(HWND hwnd);
KVAPI BOOL IsZoomed(HWND hwnd);
KVAPI BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
KVAPI BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT fuFlags);
KVAPI void BringWindowToTop(HWND hwnd);
KVAPI void GetWindowRect(HWND hwnd, LPRECT lprc);
KVAPI void GetClientRect(HWND hwnd, LPRECT lprc);
// Takes the wanted client rectangle and grows it to the window's, so left and top may turn
// negative; the size to pass on is right - left and bottom - top.
KVAPI void AdjustWindowRect(LPRECT lprc, DWORD dwStyle, BOOL fMenu);
KVAPI void AdjustWindowRectEx(LPRECT lprc, DWORD dwStyle, BOOL fMenu, DWORD dwExStyle);
KVAPI void ClientToScreen(HWND hwnd, LPPOINT lppt);
KVAPI void ScreenToClient(HWND hwnd, LPPOINT lppt);
// A RECT can be mapped as two points with cPoints = 2, as its four members lie like two POINTs.
KVAPI void MapWindowPoints(HWND hwndFrom, HWND hwndTo, LPPOINT lppt, UINT cPoints);
KVAPI HWND WindowFromPoint(POINT pt);
KVAPI HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);

KVAPI void SetWindowText(HWND hwnd, LPCSTR lpsz);
// cbMax counts the terminating zero, so a buffer for the whole text needs GetWindowTextLength + 1.
KVAPI int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
KVAPI int GetWindowTextLength(HWND hwnd);

KVAPI BOOL EnableWindow(HWND hwnd, BOOL fEnable);
KVAPI BOOL IsWindowEnabled(HWND hwnd);

KVAPI HMENU GetMenu(HWND hwnd);
KVAPI BOOL SetMenu(HWND hwnd, HMENU hmenu);
KVAPI void DrawMenuBar(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Focus, activation, capture

KVAPI HWND SetFocus(HWND hwnd);
KVAPI HWND GetFocus(void);
KVAPI HWND SetActiveWindow(HWND hwnd);
KVAPI HWND GetActiveWindow(void);
KVAPI HWND SetCapture(HWND hwnd);
KVAPI void ReleaseCapture(void);
KVAPI HWND GetCapture(void);

// ---------------------------------------------------------------------------------------------
// Messages

KVAPI LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in lParam has to outlive the caller; a local
// variable would be gone.
KVAPI BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
KVAPI void PostQuitMessage(int nExitCode);
KVAPI BOOL GetMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
KVAPI BOOL PeekMessage(LPMSG lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
// Called before DispatchMessage in the loop: it makes WM_CHAR from WM_KEYDOWN and leaves the key
// message unchanged. Without it typing yields key messages but no characters.
KVAPI BOOL TranslateMessage(const MSG* lpmsg);
KVAPI LRESULT DispatchMessage(const MSG* lpmsg);
KVAPI BOOL WaitMessage(void);
KVAPI LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
KVAPI LRESULT CallWindowProc(WNDPROC wndprcPrev, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
KVAPI BOOL InSendMessage(void);
KVAPI DWORD GetMessagePos(void);
KVAPI LONG GetMessageTime(void);
KVAPI BOOL GetInputState(void);
// Gives up the processor: pumps the presenter's input and runs the test hooks. It dispatches
// none of the program's messages.
KVAPI void Yield(void);

KVAPI UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
KVAPI BOOL KillTimer(HWND hwnd, UINT idTimer);

// ---------------------------------------------------------------------------------------------
// Painting

KVAPI void InvalidateRect(HWND hwnd, LPCRECT lprc, BOOL fErase);
KVAPI void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
KVAPI void ValidateRect(HWND hwnd, LPCRECT lprc);
KVAPI void ValidateRgn(HWND hwnd, HRGN hrgn);
KVAPI BOOL GetUpdateRect(HWND hwnd, LPRECT lprc, BOOL fErase);
KVAPI int GetUpdateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);
KVAPI void UpdateWindow(HWND hwnd);
KVAPI BOOL RedrawWindow(HWND hwnd, LPCRECT lprcUpdate, HRGN hrgnUpdate, UINT flags);
KVAPI HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT lpps);
// Pairs with BeginPaint on each path through the WM_PAINT handler. A DC from GetDC or GetWindowDC
// goes back through ReleaseDC instead.
KVAPI void EndPaint(HWND hwnd, const PAINTSTRUCT* lpps);
KVAPI void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT lprcScroll, LPCRECT lprcClip);
KVAPI int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                         LPRECT lprcUpdate, UINT fuScroll);
KVAPI HDC GetDC(HWND hwnd);
KVAPI HDC GetWindowDC(HWND hwnd);
KVAPI int ReleaseDC(HWND hwnd, HDC hdc);

// ---------------------------------------------------------------------------------------------
// Input state, cursors, caret

KVAPI int GetKeyState(int vk);
// Asks for the key now, while GetKeyState gives its state as of the message last taken from the
// queue; a handler of a keyboard message wants the latter.
KVAPI int GetAsyncKeyState(int vk);
KVAPI void GetKeyboardState(BYTE* lpbKeyState);
KVAPI void SetKeyboardState(BYTE* lpbKeyState);
KVAPI void GetCursorPos(LPPOINT lppt);
KVAPI void SetCursorPos(int x, int y);
KVAPI UINT GetDoubleClickTime(void);
KVAPI void SetDoubleClickTime(UINT uInterval);
KVAPI BOOL SwapMouseButton(BOOL fSwap);

KVAPI HCURSOR LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor);
KVAPI HICON LoadIcon(HINSTANCE hinst, LPCSTR lpszIcon);
KVAPI HCURSOR SetCursor(HCURSOR hcur);
KVAPI HCURSOR GetCursor(void);
// Moves a counter rather than setting a state, and the cursor shows while it is 0 or more. Two
// hides need two shows.
KVAPI int ShowCursor(BOOL fShow);
KVAPI BOOL DestroyCursor(HCURSOR hcur);
KVAPI BOOL DestroyIcon(HICON hicon);

KVAPI void CreateCaret(HWND hwnd, HBITMAP hbmp, int nWidth, int nHeight);
KVAPI void DestroyCaret(void);
KVAPI void ShowCaret(HWND hwnd);
KVAPI void HideCaret(HWND hwnd);
KVAPI void SetCaretPos(int x, int y);
KVAPI void GetCaretPos(LPPOINT lppt);
KVAPI UINT GetCaretBlinkTime(void);
KVAPI void SetCaretBlinkTime(UINT uMSeconds);

KVAPI void MessageBeep(UINT uType);

// ---------------------------------------------------------------------------------------------
// System metrics and colours

KVAPI int GetSystemMetrics(int nIndex);
KVAPI COLORREF GetSysColor(int nIndex);
// lpdwRgbValues[i] is the colour for index lpnDspElements[i], so both arrays need cDspElements
// entries.
KVAPI void SetSysColors(int cDspElements, const int* lpnDspElements, const COLORREF* lpdwRgbValues);
// Hands out a shared brush that the caller does not delete; the painting code fills with it and
// drops the handle.
KVAPI HBRUSH GetSysColorBrush(int nIndex);

// ---------------------------------------------------------------------------------------------
// Controls, dialogs, message boxes, the clipboard and file drops

#include "platform/user/clipboard.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dragdrop.h"
#include "platform/user/msgbox.h"
