// "UREVERB": every reverb value, the gains on sliders and edits, the tap times in edits.
#include <initializer_list>

#include "platform/user/controls.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

LPREVERBPARAMS params = nullptr;
HWND owner = nullptr;
bool notify = false;

constexpr int kEditOffset = IDC_INGAINEDIT0 - IDC_INGAIN0;  // a gain's edit is six ids above its slider

}  // namespace

LONG ASKUREVERBINFO(HWND hwndOwner, LPREVERBPARAMS record, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  params = record;
  owner = hwndOwner;
  *ok = static_cast<int16_t>(
      DialogBoxParam(Instance(), "UREVERB", hwndOwner, UREVERBDLGPROC, reinterpret_cast<LPARAM>(record)));
  params = nullptr;
  return EFFERR_OK;
}

BOOL UREVERBDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      notify = false;
      StartDialog(dlg, owner, nullptr);
      for (int i = 0; i < 3; ++i) {
        ShowLevel(dlg, IDC_INGAINEDIT0 + i, params->dInGain[i]);
        ShowLevel(dlg, IDC_OUTGAINEDIT0 + i, params->dOutGain[i]);
        ShowLevel(dlg, IDC_TAPEDIT0 + i, params->dTapSecs[i]);
        for (int slider : {IDC_INGAIN0 + i, IDC_OUTGAIN0 + i}) SetSliderRange(dlg, slider, 0.0, 1.0);
        SetSliderPos(dlg, IDC_INGAIN0 + i, SLDM_SETPOS, params->dInGain[i]);
        SetSliderPos(dlg, IDC_OUTGAIN0 + i, SLDM_SETPOS, params->dOutGain[i]);
      }
      if (params->fLeft) {
        CheckBothChannels(dlg);
      } else {
        DisableChannels(dlg);
      }
      notify = true;
      return TRUE;
    case WM_CLOSE:
      CloseAsCancel(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      if (id == IDOK) {
        const bool stereo = params->fLeft != 0;
        for (int i = 0; i < 3; ++i) {
          params->dInGain[i] = ReadLevel(dlg, IDC_INGAINEDIT0 + i);
          params->dOutGain[i] = ReadLevel(dlg, IDC_OUTGAINEDIT0 + i);
          params->dTapSecs[i] = ReadLevel(dlg, IDC_TAPEDIT0 + i);
        }
        params->fLeft = params->fRight = 1;
        if (stereo) ReadChannels(dlg, &params->fLeft, &params->fRight);
        EndDialog(dlg, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (id >= IDC_INGAIN0 && id < IDC_INGAINEDIT0) {
        if (notify) {
          Quiet quiet(notify);
          ShowSliderPos(dlg, id, SLDM_GETPOS, id + kEditOffset);
        }
        return TRUE;
      }
      if (id >= IDC_INGAINEDIT0 && id < IDC_TAPEDIT0) {
        if (notify && CommandCode(lParam) == EN_CHANGE) {
          Quiet quiet(notify);
          FollowEdit(dlg, id, id - kEditOffset, SLDM_SETPOS, 0.0, 1.0);
        }
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}
