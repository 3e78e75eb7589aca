// "DELAY": the delay time and the mix factor on sliders and edits, and the channels.
#include <algorithm>
#include <initializer_list>

#include "platform/user/controls.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

LPDELAYPARAMS params = nullptr;
HWND owner = nullptr;
bool notify = false;

constexpr double kLeastDelay = 0.05;

}  // namespace

LONG ASKDELAYINFO(HWND hwndOwner, LPDELAYPARAMS record, int16_t* ok) {
  SliderLibrary glidebar;
  if (!glidebar.Loaded()) return EFFERR_NOSLIDER;
  params = record;
  owner = hwndOwner;
  *ok = static_cast<int16_t>(
      DialogBoxParam(Instance(), "DELAY", hwndOwner, DELAYDLGPROC, reinterpret_cast<LPARAM>(record)));
  params = nullptr;
  return EFFERR_OK;
}

BOOL DELAYDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      notify = false;
      StartDialog(dlg, owner, nullptr);
      ShowLevel(dlg, IDC_DELAYEDIT, 0.25);
      ShowLevel(dlg, IDC_MIXEDIT, 0.50);
      ShowRange(dlg, IDC_TOP, IDC_BOTTOM, 0.0, 1.0);
      ShowRange(dlg, IDC_TOP2, IDC_BOTTOM2, 0.0, 1.0);
      for (int slider : {IDC_DELAYSLIDER, IDC_MIXSLIDER}) SetSliderRange(dlg, slider, 0.0, 1.0);
      SetSliderPos(dlg, IDC_DELAYSLIDER, SLDM_SETPOS, 0.25);
      SetSliderPos(dlg, IDC_MIXSLIDER, SLDM_SETPOS, 0.50);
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
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          const bool stereo = params->fLeft != 0;
          params->dDelaySecs = std::max(ReadLevel(dlg, IDC_DELAYEDIT), kLeastDelay);
          params->dMix = ReadLevel(dlg, IDC_MIXEDIT);
          params->fLeft = params->fRight = 1;
          if (stereo) ReadChannels(dlg, &params->fLeft, &params->fRight);
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_DELAYSLIDER:
        case IDC_MIXSLIDER:
          if (notify) {
            Quiet quiet(notify);
            ShowSliderPos(dlg, static_cast<int>(wParam), SLDM_GETPOS, static_cast<int>(wParam) + 1);
          }
          return TRUE;
        case IDC_DELAYEDIT:
        case IDC_MIXEDIT:
          if (notify && CommandCode(lParam) == EN_CHANGE) {
            Quiet quiet(notify);
            FollowEdit(dlg, static_cast<int>(wParam), static_cast<int>(wParam) - 1, SLDM_SETPOS, 0.0, 1.0);
          }
          return TRUE;
      }
  }
  return FALSE;
}
