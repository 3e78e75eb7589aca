// "MONOLEVEL": one level on a slider.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

struct MonoLevel {
  double value, minimum, maximum;
  HWND owner;
};
MonoLevel level;
bool notify = false;

}  // namespace

LONG ASKMONOLEVEL(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  level = MonoLevel{*value, min, max, owner};
  const int end = DialogBoxParam(Instance(), "MONOLEVEL", owner, MONOLEVELDLGPROC, reinterpret_cast<LPARAM>(title));
  *ok = static_cast<int16_t>(end);
  if (end) *value = level.value;
  return EFFERR_OK;
}

BOOL MONOLEVELDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      notify = false;
      StartDialog(dlg, level.owner, reinterpret_cast<LPCSTR>(lParam));
      InitSingleLevel(dlg, level.value, level.minimum, level.maximum);
      notify = true;
      return TRUE;
    }
    case WM_CLOSE:
      CloseAsCancel(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          level.value = ReadLevel(dlg, IDC_LEVEL);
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
