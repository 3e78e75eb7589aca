// "STEREOLEVEL": two levels on the two thumbs of one slider, which can be locked together.
#include "platform/user/controls.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/dlgtext.h"

namespace {

using namespace kv::sndweave;

struct StereoLevel {
  double left, right, minimum, maximum;
  HWND owner;
};
// A single record for the process: ASKSTEREOLEVEL fills it and the dialog procedure reads and
// updates it, so a second STEREOLEVEL dialog opened meanwhile would overwrite the first one's
// levels.
StereoLevel level;
// False while the dialog's own code changes controls. Slider and edit notifications are then
// ignored, which stops an edit and its thumb from setting each other in turn.
bool notify = false;

// An edit changed: its thumb follows; a locked partner moved too, and its edit shows where.
void followEdit(HWND dlg, int edit, UINT setMessage, int otherEdit, UINT otherGetMessage) {
  Quiet quiet(notify);
  FollowEdit(dlg, edit, IDC_SLIDER, setMessage, level.minimum, level.maximum);
  if (IsDlgButtonChecked(dlg, IDC_LOCK)) ShowSliderPos(dlg, IDC_SLIDER, otherGetMessage, otherEdit);
}

}  // namespace

// Both levels are read at once, so left and right must be valid pointers; the caller's values
// change only through the callback handed to AskWithSliders.
LONG ASKSTEREOLEVEL(HWND owner, LPCSTR title, double* left, double* right, double min, double max, int16_t* ok) {
  level = StereoLevel{*left, *right, min, max, owner};
  return AskWithSliders("STEREOLEVEL", owner, STEREOLEVELDLGPROC, reinterpret_cast<LPARAM>(title), ok, [&] {
    *left = level.left;
    *right = level.right;
  });
}

BOOL STEREOLEVELDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      notify = false;
      StartDialog(dlg, level.owner, reinterpret_cast<LPCSTR>(lParam));
      ShowRange(dlg, IDC_TOP, IDC_BOTTOM, level.minimum, level.maximum);
      ShowLevel(dlg, IDC_LEVELLEFT, level.left);
      ShowLevel(dlg, IDC_LEVELRIGHT, level.right);
      SetSliderRange(dlg, IDC_SLIDER, level.minimum, level.maximum);
      SetSliderPos(dlg, IDC_SLIDER, SLDM_SETPOS, level.left);
      SetSliderPos(dlg, IDC_SLIDER, SLDM_SETPOS2, level.right);
      // Compared as slider positions, so two levels that fall on the same position start locked
      // even if they differ slightly. The lock comes after both thumbs are set, because a locked
      // thumb takes its partner along.
      if (SliderPosition(level.left) == SliderPosition(level.right)) {
        CheckDlgButton(dlg, IDC_LOCK, 1);
        SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_SETLOCK, 1, 0);
      }
      notify = true;
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          // The edits supply the result, so a typed level is not reduced to the thumb's position.
          level.left = ReadLevel(dlg, IDC_LEVELLEFT);
          level.right = ReadLevel(dlg, IDC_LEVELRIGHT);
          EndDialog(dlg, 1);
          return TRUE;
        case IDC_SLIDER:
          if (notify) {
            Quiet quiet(notify);
            if (CommandCode(lParam) == SLDN_POS1CHANGED) ShowSliderPos(dlg, IDC_SLIDER, SLDM_GETPOS, IDC_LEVELLEFT);
            if (CommandCode(lParam) == SLDN_POS2CHANGED) ShowSliderPos(dlg, IDC_SLIDER, SLDM_GETPOS2, IDC_LEVELRIGHT);
          }
          return TRUE;
        case IDC_LEVELLEFT:
          if (notify && CommandCode(lParam) == EN_CHANGE)
            followEdit(dlg, IDC_LEVELLEFT, SLDM_SETPOS, IDC_LEVELRIGHT, SLDM_GETPOS2);
          return TRUE;
        case IDC_LEVELRIGHT:
          if (notify && CommandCode(lParam) == EN_CHANGE)
            followEdit(dlg, IDC_LEVELRIGHT, SLDM_SETPOS2, IDC_LEVELLEFT, SLDM_GETPOS);
          return TRUE;
        case IDC_LOCK:
          // The automatic check box has already changed when BN_CLICKED arrives, so this reads the
          // new state.
          if (CommandCode(lParam) == BN_CLICKED)
            SendDlgItemMessage(dlg, IDC_SLIDER, SLDM_SETLOCK, IsDlgButtonChecked(dlg, IDC_LOCK) ? 1 : 0, 0);
          return TRUE;
      }
  }
  return FALSE;
}
