// "UREVERB": every reverb value, the gains on sliders and edits, the tap times in edits.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

// Edits the caller's reverb record in a dialog. ASKUREVERBINFO passes params and owner to
// AskOnRecord, and the dialog procedure, which has no other route to the record, works through
// them. WM_INITDIALOG fills the controls from the record, and only IDOK writes the values back.
LPREVERBPARAMS params = nullptr;
HWND owner = nullptr;
bool notify = false;

constexpr int kEditOffset = IDC_INGAINEDIT0 - IDC_INGAIN0;  // a gain's edit is six ids above its slider

}  // namespace

LONG ASKUREVERBINFO(HWND hwndOwner, LPREVERBPARAMS record, int16_t* ok) {
  return AskOnRecord("UREVERB", hwndOwner, UREVERBDLGPROC, record, ok, params, owner);
}

BOOL UREVERBDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // Stays false until every control has its first value; LevelCommand receives it with each
      // gain command.
      notify = false;
      StartDialog(dlg, owner, nullptr);
      for (int i = 0; i < 3; ++i) {
        InitLevel(dlg, IDC_INGAIN0 + i, IDC_INGAINEDIT0 + i, params->dInGain[i], 0.0, 1.0);
        InitLevel(dlg, IDC_OUTGAIN0 + i, IDC_OUTGAINEDIT0 + i, params->dOutGain[i], 0.0, 1.0);
        ShowLevel(dlg, IDC_TAPEDIT0 + i, params->dTapSecs[i]);
      }
      OfferChannels(dlg, params->fLeft != 0);
      notify = true;
      return TRUE;
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      if (id == IDOK) {
        for (int i = 0; i < 3; ++i) {
          // Gains are stored from the edits, not from the slider positions.
          params->dInGain[i] = ReadLevel(dlg, IDC_INGAINEDIT0 + i);
          params->dOutGain[i] = ReadLevel(dlg, IDC_OUTGAINEDIT0 + i);
          params->dTapSecs[i] = ReadLevel(dlg, IDC_TAPEDIT0 + i);
        }
        TakeOfferedChannels(dlg, &params->fLeft, &params->fRight);
        EndDialog(dlg, 1);
        return TRUE;
      }
      // A gain's slider and its edit.
      const int slider = id >= IDC_INGAINEDIT0 ? id - kEditOffset : id;
      // Both controls of a gain map to one pair: IDC_INGAINEDIT0 + 4 gives slider IDC_INGAIN0 + 4.
      // Other ids fall outside the six slider ids.
      if (slider >= IDC_INGAIN0 && slider < IDC_INGAINEDIT0)
        return LevelCommand(dlg, id, lParam, notify, slider, slider + kEditOffset, 0.0, 1.0);
      return FALSE;
    }
  }
  return FALSE;
}
