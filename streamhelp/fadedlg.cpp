// "MONOFADE", "STEREOFADE" and "CROSSFADE": a gain factor, a fade type and, for stereo, the
// channels, in one dialog procedure.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

struct Fade {
  LPCSTR label;
  double gain, minimum, maximum;
  int16_t type, left, right;
  HWND owner;
};
Fade fade;
bool notify = false;

int run(LPCSTR templateName, HWND owner, LPCSTR title) {
  return DialogBoxParam(Instance(), templateName, owner, FADEDLGPROC, reinterpret_cast<LPARAM>(title));
}

}  // namespace

LONG ASKMONOFADE(HWND owner, LPCSTR title, LPCSTR label, double* gain, double min, double max, int16_t* fadeType,
                 int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  fade = Fade{label, *gain, min, max, *fadeType, 1, 1, owner};
  const int end = run("MONOFADE", owner, title);
  *ok = static_cast<int16_t>(end);
  if (end) {
    *gain = fade.gain;
    *fadeType = fade.type;
  }
  return EFFERR_OK;
}

LONG ASKSTEREOFADE(HWND owner, LPCSTR title, LPCSTR label, int16_t* left, int16_t* right, double* gain, double min,
                   double max, int16_t* fadeType, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  fade = Fade{label, *gain, min, max, *fadeType, *left, *right, owner};
  const int end = run("STEREOFADE", owner, title);
  *ok = static_cast<int16_t>(end);
  if (end) {
    *gain = fade.gain;
    *fadeType = fade.type;
    *left = fade.left;
    *right = fade.right;
  }
  return EFFERR_OK;
}

LONG ASKCROSSFADE(HWND owner, LPCSTR title, double min, double max, int16_t* fadeType, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  fade = Fade{"", 0.0, min, max, *fadeType, 1, 1, owner};
  const int end = run("CROSSFADE", owner, title);
  *ok = static_cast<int16_t>(end);
  if (end) *fadeType = fade.type;
  return EFFERR_OK;
}

BOOL FADEDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      notify = false;
      StartDialog(dlg, fade.owner, reinterpret_cast<LPCSTR>(lParam));
      SetDlgItemText(dlg, IDC_CAPTION, fade.label ? fade.label : "");
      CheckBothChannels(dlg);
      CheckRadioButton(dlg, IDC_LINEAR, IDC_CONVEX, IDC_CONCAVE);
      InitSingleLevel(dlg, fade.gain, fade.minimum, fade.maximum);
      notify = true;
      return TRUE;
    case WM_CLOSE:
      CloseAsCancel(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          ReadChannels(dlg, &fade.left, &fade.right);
          fade.type = FADE_LINEAR;
          for (int id = IDC_CONVEX; id >= IDC_LINEAR; --id)
            if (IsDlgButtonChecked(dlg, id)) fade.type = static_cast<int16_t>(id - IDC_LINEAR);
          fade.gain = ReadLevel(dlg, IDC_LEVEL);
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        default:
          return SingleLevelCommand(dlg, wParam, lParam, notify, fade.minimum, fade.maximum);
      }
  }
  return FALSE;
}
