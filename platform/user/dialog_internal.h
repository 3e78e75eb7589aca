// The dialog manager's internal state and helpers, shared by its files and the message box.
#pragma once

#include <span>

#include "platform/user/dialog.h"
#include "platform/user/dialog_template.h"

namespace kv::user::dialogs {

struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
  bool ownFont = false;  // made from the template: deleted with the dialog
  int baseX = 0;         // dialog base units of the dialog's font
  int baseY = 0;
  int defId = 0;             // the default button's id (DM_SETDEFID, or the template's first default button)
  HWND focusSave = nullptr;  // the control that had the focus when the dialog was deactivated
  bool modal = false;
  bool ended = false;
  int result = 0;
  HWND disabledOwner = nullptr;  // the owner a modal dialog disabled and enables again
};

// The state of a dialog window (a window whose procedure is or calls DefDlgProc); null otherwise.
DialogState* StateOf(HWND hwnd);

void RegisterDialogClass();

// Base units (average width, height) of a font (null: the system font).
POINT BaseUnits(HFONT font);

// Makes a dialog from a template: the window, its controls, WM_INITDIALOG. NULL when the class of
// the dialog or of a control is missing or a control cannot be made.
HWND CreateFromTemplate(HINSTANCE hinst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal);
// A dialog from template bytes; NULL when they are not a valid template.
HWND CreateFromBytes(HINSTANCE hinst, std::span<const uint8_t> bytes, HWND owner, DLGPROC proc, LPARAM param,
                     bool modal);
// Runs a modal dialog made by CreateFromTemplate(modal = true) until EndDialog, then destroys it
// and gives its result (-1 when it was destroyed without EndDialog).
int RunModal(HWND dlg);
// The modal wrapper of CreateFromTemplate: disables the owner, makes the dialog, runs it.
int DialogBoxFromTemplate(HINSTANCE hinst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);

// Moves the focus to a control the way the dialog manager does (an edit's text is selected; a
// push button becomes the default one while it has the focus).
void DlgSetFocus(HWND dlg, HWND ctl);
// The direct child of dlg that holds hwnd (hwnd itself, or its ancestor below dlg); null when
// hwnd is not inside dlg.
HWND ChildOf(HWND dlg, HWND hwnd);

// Presses a button from the keyboard: an automatic button changes its check, then BN_CLICKED.
void ClickButton(HWND button);

}  // namespace kv::user::dialogs
