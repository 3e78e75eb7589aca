// Menus and accelerators with the platform's names, flags and 16-bit packings.
//
// Menus are HMENU handles of a typed table (small integers, delayed reuse); a stale handle makes
// every call fail. A menu bar belongs to a top-level window (SetMenu, GetMenu, DrawMenuBar in
// user.h); pop-up menus open as windows of their own above everything.
//
// Messages of the menu loop, to the window that owns the menu:
//   WM_INITMENU       wParam = the menu being entered (the bar, the system menu or the pop-up
//                     of TrackPopupMenu), sent once when the loop starts
//   WM_INITMENUPOPUP  wParam = the pop-up, lParam = MAKELONG(its position in its parent, TRUE for
//                     the system menu), sent before the pop-up is measured and shown
//   WM_MENUSELECT     wParam = the item's id, or the pop-up's handle for a pop-up item;
//                     lParam = MAKELONG(item flags | MF_HILITE | MF_POPUP | MF_SYSMENU |
//                     MF_MOUSESELECT, the menu holding it); MAKELONG(0xFFFF, 0) when the loop ends
//   WM_COMMAND        wParam = the id, lParam = 0 (posted when the loop has ended)
//   WM_SYSCOMMAND     wParam = the id of a system menu item, lParam = the cursor point (posted)
// TranslateAccelerator sends WM_COMMAND (or WM_SYSCOMMAND) with lParam = MAKELONG(0, 1).
#pragma once

#include "platform/user/user.h"

// Menu item flags
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080  // menu templates: the last item of its level

// TrackPopupMenu flags
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Accelerator flags (fVirt)
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// Menu templates (LoadMenuIndirect): a header, then the items in order. An item is a 16-bit
// option word (MF_ flags; MF_POPUP for a pop-up, MF_END on the last item of a level), for items
// that are not pop-ups a 16-bit id, then the text with its NUL. A pop-up's items follow it.
struct MENUITEMTEMPLATEHEADER {
  WORD versionNumber;  // 0
  WORD offset;         // bytes from the end of the header to the first item
};

// Menus
KVAPI HMENU CreateMenu(void);
KVAPI HMENU CreatePopupMenu(void);
// Destroys the menu and the pop-ups it holds.
KVAPI BOOL DestroyMenu(HMENU hmenu);
KVAPI BOOL IsMenu(HMENU hmenu);
// A menu of the module's resources (type RT_MENU); NULL when missing or malformed.
KVAPI HMENU LoadMenu(HINSTANCE hinst, LPCSTR lpszMenuName);
KVAPI HMENU LoadMenuIndirect(const void* lpMenuTemplate);

// For MF_POPUP, idNewItem is the pop-up's handle; for MF_BITMAP, lpszNewItem is the bitmap's handle;
// for MF_OWNERDRAW it is the item's 32-bit data.
KVAPI BOOL AppendMenu(HMENU hmenu, UINT fuFlags, UINT_PTR idNewItem, LPCSTR lpszNewItem);
// Inserts before the item at idItem (MF_BYPOSITION; a position past the end appends) or before the
// item with that command (searched in the pop-ups too).
KVAPI BOOL InsertMenu(HMENU hmenu, UINT idItem, UINT fuFlags, UINT_PTR idNewItem, LPCSTR lpszNewItem);
KVAPI BOOL ModifyMenu(HMENU hmenu, UINT idItem, UINT fuFlags, UINT_PTR idNewItem, LPCSTR lpszNewItem);
// DeleteMenu destroys a pop-up item's menu; RemoveMenu keeps it.
KVAPI BOOL DeleteMenu(HMENU hmenu, UINT idItem, UINT fuFlags);
KVAPI BOOL RemoveMenu(HMENU hmenu, UINT idItem, UINT fuFlags);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED; MF_CHECKED or MF_UNCHECKED), or -1 when
// there is no such item.
KVAPI int EnableMenuItem(HMENU hmenu, UINT idItem, UINT uEnable);
KVAPI int CheckMenuItem(HMENU hmenu, UINT idItem, UINT uCheck);

KVAPI HMENU GetSubMenu(HMENU hmenu, int nPos);
KVAPI int GetMenuItemCount(HMENU hmenu);          // -1 for a bad handle
KVAPI UINT GetMenuItemID(HMENU hmenu, int nPos);  // 0xFFFFFFFF for a pop-up or a bad position
// The item's flags; for a pop-up, its item count in the high byte and its flags in the low byte;
// 0xFFFFFFFF when there is no such item.
KVAPI UINT GetMenuState(HMENU hmenu, UINT idItem, UINT fuFlags);
// Copies the text (at most cchMax - 1 characters and a NUL); the characters copied.
KVAPI int GetMenuString(HMENU hmenu, UINT idItem, LPSTR lpsz, int cchMax, UINT fuFlags);

// The window's own copy of the system menu (made on first use); bRevert TRUE throws the copy away
// and returns NULL. NULL for windows without WS_SYSMENU.
KVAPI HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);

// Shows a pop-up at a screen point and tracks it until an item is chosen or the menu is dismissed;
// the chosen item's WM_COMMAND is posted to hwnd. FALSE for a bad menu or window, or while another
// menu is being tracked.
KVAPI BOOL TrackPopupMenu(HMENU hmenu, UINT fuFlags, int x, int y, int nReserved, HWND hwnd, const RECT* lprc);

// Accelerators: an RT_ACCELERATOR resource is a list of 5-byte entries {BYTE fVirt, WORD key,
// WORD cmd}, the last one with 0x80 in fVirt. A virtual-key entry (FVIRTKEY) matches WM_KEYDOWN
// or WM_SYSKEYDOWN of that key with exactly the Shift, Ctrl and Alt state its flags give; a
// character entry matches WM_CHAR (WM_SYSCHAR with FALT) of that character.
KVAPI HACCEL LoadAccelerators(HINSTANCE hinst, LPCSTR lpszTableName);
// TRUE when the message was an accelerator of the table. The command goes to hwnd: when it names
// an item of the window's menu, WM_INITMENU and WM_INITMENUPOPUP come first, and nothing is sent
// when the item is then disabled or grayed, the window is disabled or iconic, or the mouse is
// captured. A command of the system menu comes as WM_SYSCOMMAND.
KVAPI int TranslateAccelerator(HWND hwnd, HACCEL haccel, LPMSG lpmsg);
