// The dialog manager: dialogs made from RT_DIALOG templates (platform/user/resdialog.h builds
// them), modal and modeless, the dialog keyboard (Tab, arrows within a group, Enter for the
// default button, Escape for IDCANCEL, mnemonics), and the dialog item calls.
//
// Creation: the window (hidden), WM_SETFONT to it when the template names a font, then each
// control in template order (custom classes by name) with WM_SETFONT after each, then
// WM_INITDIALOG (wParam = the first WS_TABSTOP control, lParam = the creation parameter); a
// nonzero answer gives that control the focus. A template or class that cannot be found makes
// DialogBox* answer -1 and CreateDialog* NULL. A modal dialog disables its owner before it is
// made and enables it again in EndDialog, and its loop calls the modal hook (kv::user::
// RunModalHooks) once the dialog is up, after each message and whenever the queue is empty.
#pragma once

#include "platform/user/user.h"

typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define WC_DIALOG MAKEINTATOM(0x8002)  // the dialog class, "#32770"

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// Command ids of the standard buttons (and of MessageBox answers)
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Dialog messages
#define DM_GETDEFID (WM_USER + 0)  // MAKELONG(id, DC_HASDEFID), or 0 without a default button
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Window words of the dialog class (cbWndExtra DLGWINDOWEXTRA)
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4  // the procedure itself does not fit; the class library reaches it otherwise
#define DWL_USER 8
#define DLGWINDOWEXTRA 30

// WM_ENTERIDLE source (wParam)
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// Templates by name from a module's resources (hinst NULL: the program), or in global memory
// (the HGLOBAL of LoadResource, or a locked block of it for the Indirect calls that take a
// pointer; anything that is not global memory is refused).
KVAPI int DialogBox(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
KVAPI int DialogBoxParam(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit);
KVAPI int DialogBoxIndirect(HINSTANCE hinst, HGLOBAL hglbDlgTemplate, HWND hwndOwner, DLGPROC dlgprc);
KVAPI int DialogBoxIndirectParam(HINSTANCE hinst, HGLOBAL hglbDlgTemplate, HWND hwndOwner, DLGPROC dlgprc,
                                 LPARAM lParamInit);
KVAPI HWND CreateDialog(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
KVAPI HWND CreateDialogParam(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit);
KVAPI HWND CreateDialogIndirect(HINSTANCE hinst, const void* lpvDlgTmp, HWND hwndOwner, DLGPROC dlgprc);
KVAPI HWND CreateDialogIndirectParam(HINSTANCE hinst, const void* lpvDlgTmp, HWND hwndOwner, DLGPROC dlgprc,
                                     LPARAM lParamInit);
KVAPI BOOL EndDialog(HWND hwndDlg, int nResult);
KVAPI LRESULT DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
KVAPI BOOL IsDialogMessage(HWND hwndDlg, LPMSG lpmsg);

KVAPI HWND GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
KVAPI HWND GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
KVAPI void SetDlgItemText(HWND hwndDlg, int idDlgItem, LPCSTR lpsz);
KVAPI int GetDlgItemText(HWND hwndDlg, int idDlgItem, LPSTR lpsz, int cbMax);
KVAPI void SetDlgItemInt(HWND hwndDlg, int idDlgItem, UINT uValue, BOOL fSigned);
// The item's text as a decimal number: blanks, an optional '-' (fSigned), digits, blanks, and
// nothing else; *lpfTranslated (when given) tells whether it was one. Out of the 16-bit range
// (-32768..32767 signed, 0..65535 unsigned) it is not a number.
KVAPI UINT GetDlgItemInt(HWND hwndDlg, int idDlgItem, BOOL* lpfTranslated, BOOL fSigned);
KVAPI void CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck);
KVAPI void CheckRadioButton(HWND hwndDlg, int idFirstButton, int idLastButton, int idCheckButton);
KVAPI UINT IsDlgButtonChecked(HWND hwndDlg, int idButton);
KVAPI LRESULT SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The base units of the system font (MAKELONG(average width, height)); a dialog's own come from
// its font, and MapDialogRect converts with them (x * width / 4, y * height / 8).
KVAPI LONG GetDialogBaseUnits(void);
KVAPI void MapDialogRect(HWND hwndDlg, LPRECT lprc);
