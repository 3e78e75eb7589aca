// SLIDERDLGFN: the style dialog "STYLEDLG" (the id as text, "Horizontal" and "Stereo").
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "slider/slider_editor.h"

namespace {

// The id of the edit that takes the control's id as text; it matches the "STYLEDLG" template, as
// do the two check boxes below.
constexpr int kIdEdit = 100;
constexpr int kHorizontal = 201;
constexpr int kStereo = 202;
// Length without the terminator, so the buffers hold one char more.
constexpr int kMaxIdText = 20;

}  // namespace

// lParam is ignored at start-up: the CTLSTYLE is reached through the property on the parent, so
// the dialog has to run under SLIDERSTYLEDIALOG.
BOOL CALLBACK SLIDERDLGFN(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      char text[kMaxIdText + 1] = {};
      // When the lookup fails nothing is written, and the zeroed buffer leaves the edit empty.
      SLIDERIDTOTEXT(hDlg, text, kMaxIdText);
      SetDlgItemText(hDlg, kIdEdit, text);
      if (LPCTLSTYLE style = SLIDERSTYLELOCK(hDlg)) {
        CheckDlgButton(hDlg, kHorizontal, (style->dwStyle & SLDS_HORIZONTAL) ? 1 : 0);
        CheckDlgButton(hDlg, kStereo, (style->dwStyle & SLDS_STEREO) ? 1 : 0);
        SLIDERSTYLEUNLOCK(hDlg);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kIdEdit:
          if (HIWORD(lParam) == EN_CHANGE)
            EnableWindow(GetDlgItem(hDlg, IDOK), GetWindowTextLength(GetDlgItem(hDlg, kIdEdit)) > 0);
          return TRUE;
        case IDOK: {
          char text[kMaxIdText + 1] = {};
          GetDlgItemText(hDlg, kIdEdit, text, sizeof text);
          // The same call stores an accepted id, so the id is written before the style bits.
          if (!LOWORD(SLIDERTEXTTOID(hDlg, text))) return TRUE;  // the editor refused the id
          if (LPCTLSTYLE style = SLIDERSTYLELOCK(hDlg)) {
            // The high word, home of the WS_ styles, survives. The low word is cleared and rebuilt
            // from the two boxes, so other bits there are dropped.
            style->dwStyle &= 0xFFFF0000;
            if (IsDlgButtonChecked(hDlg, kHorizontal)) style->dwStyle |= SLDS_HORIZONTAL;
            if (IsDlgButtonChecked(hDlg, kStereo)) style->dwStyle |= SLDS_STEREO;
            SLIDERSTYLEUNLOCK(hDlg);
          }
          EndDialog(hDlg, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
