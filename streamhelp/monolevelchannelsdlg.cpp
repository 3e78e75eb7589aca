// "MONOLEVELCHANNELS": one level on a slider and the channels.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

struct LevelChannels {
  double value, minimum, maximum;
  int16_t left, right;
  HWND owner;
};
LevelChannels level;
bool notify = false;

}  // namespace

LONG ASKMONOLEVELCHANNELS(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* left,
                          int16_t* right, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  level = LevelChannels{*value, min, max, *left, *right, owner};
  const int end =
      DialogBoxParam(Instance(), "MONOLEVELCHANNELS", owner, MONOLEVELCHANNELSDLGPROC, reinterpret_cast<LPARAM>(title));
  *ok = static_cast<int16_t>(end);
  if (end) {
    *value = level.value;
    *left = level.left;
    *right = level.right;
  }
  return EFFERR_OK;
}

BOOL MONOLEVELCHANNELSDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      notify = false;
      StartDialog(dlg, level.owner, reinterpret_cast<LPCSTR>(lParam));
      CheckBothChannels(dlg);
      InitSingleLevel(dlg, level.value, level.minimum, level.maximum);
      notify = true;
      return TRUE;
    case WM_CLOSE:
      CloseAsCancel(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          level.value = ReadLevel(dlg, IDC_LEVEL);
          ReadChannels(dlg, &level.left, &level.right);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        default:
          return SingleLevelCommand(dlg, wParam, lParam, notify, level.minimum, level.maximum);
      }
  }
  return FALSE;
}
