// "DELAY": the delay time and the mix factor on sliders and edits, and the channels.
#include <algorithm>

#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

// AskOnRecord points this at the caller's record before the dialog starts and clears it after the
// return, so the procedure may use it only while the dialog runs.
LPDELAYPARAMS params = nullptr;
HWND owner = nullptr;
bool notify = false;

// Applied on OK only: the slider and edit go down to 0, but a delay of 0.02 is stored as 0.05.
constexpr double kLeastDelay = 0.05;

}  // namespace

LONG ASKDELAYINFO(HWND hwndOwner, LPDELAYPARAMS record, int16_t* ok) {
  return AskOnRecord("DELAY", hwndOwner, DELAYDLGPROC, record, ok, params, owner);
}

BOOL DELAYDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // Filling the edits raises EN_CHANGE, which must not be taken for typing before both levels
      // are set up.
      notify = false;
      StartDialog(dlg, owner, nullptr);
      InitLabelledLevel(dlg, IDC_DELAYSLIDER, IDC_DELAYEDIT, IDC_TOP, IDC_BOTTOM, 0.25, 0.0, 1.0);
      InitLabelledLevel(dlg, IDC_MIXSLIDER, IDC_MIXEDIT, IDC_TOP2, IDC_BOTTOM2, 0.50, 0.0, 1.0);
      // On entry fLeft means stereo; OK overwrites it with the choice.
      OfferChannels(dlg, params->fLeft != 0);
      notify = true;
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          params->dDelaySecs = std::max(ReadLevel(dlg, IDC_DELAYEDIT), kLeastDelay);
          params->dMix = ReadLevel(dlg, IDC_MIXEDIT);
          TakeOfferedChannels(dlg, &params->fLeft, &params->fRight);
          EndDialog(dlg, 1);
          return TRUE;
        default: {
          const int id = static_cast<int>(wParam);
          // The second level is tried only when the id is not one of the first's controls.
          return LevelCommand(dlg, id, lParam, notify, IDC_DELAYSLIDER, IDC_DELAYEDIT, 0.0, 1.0) ||
                 LevelCommand(dlg, id, lParam, notify, IDC_MIXSLIDER, IDC_MIXEDIT, 0.0, 1.0);
        }
      }
  }
  return FALSE;
}
