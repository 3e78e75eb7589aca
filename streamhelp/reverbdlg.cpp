// "REVERB": four built-in settings or the custom one; "AREVERB", behind "&Custom Settings...": a
// delay and a mix factor that make the custom setting.
#include <cmath>

#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/sndweave.h"

namespace {

using namespace kv::sndweave;

struct Setting {
  double inGain[3], outGain[3], tapSecs[3];
};

// "&Canyon", "Concert &Hall", "L&arge Room", "&Small Room", in the order of their radio buttons.
constexpr Setting kSettings[] = {
    {{0.15, 0, 0.35}, {0.5, 0, 0}, {1.0, 0.5, 0.8}},
    {{0.2, 0.3, 0.3}, {0.2, 0.3, 0.2}, {0.5, 0.3, 0.08}},
    {{0.1, 0.2, 0.35}, {0.1, 0.2, 0.1}, {0.2, 0.11, 0.08}},
    {{0, 0, 0.2}, {0, 0, 0.2}, {0.01, 0.01, 0.08}},
};

LPREVERBPARAMS params = nullptr;  // the caller's record, changed in place
HWND reverbOwner = nullptr;       // the owner of "REVERB", which "AREVERB" is centred over
bool notify = false;

constexpr double kLeastDelay = 0.05;

// A value of the custom setting at the precision its dialog works in: two decimals in, products
// kept to six.
double sixDecimals(double v) { return std::round(v * 1e6) / 1e6; }

// A delay d and a mix m: taps at d, 0.8 d and 0.6 d, output and input gains m, 2/3 m and 1/3 m
// (the module's own defaults at d = 0.05 and m = 0.3).
void customSetting(double delay, double mix, REVERBPARAMS& p) {
  const double taps[3] = {1.0, 0.8, 0.6};
  const double gains[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
  for (int i = 0; i < 3; ++i) {
    p.dTapSecs[i] = sixDecimals(delay * taps[i]);
    p.dOutGain[i] = p.dInGain[i] = sixDecimals(mix * gains[i]);
  }
}

// "AREVERB", owned by the "REVERB" dialog, over the same record; its end code.
int askAReverbInfo(HWND owner) {
  return DialogBoxParam(Instance(), "AREVERB", owner, AREVERBDLGPROC, reinterpret_cast<LPARAM>(params));
}

}  // namespace

LONG ASKREVERBINFO(HWND owner, LPREVERBPARAMS record, int16_t* ok) {
  return AskOnRecord("REVERB", owner, REVERBDLGPROC, record, ok, params, reverbOwner);
}

BOOL REVERBDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(dlg, reverbOwner, nullptr);
      CheckRadioButton(dlg, IDC_CANYON, IDC_CUSTOM, IDC_CONCERTHALL);
      OfferChannels(dlg, params->fLeft != 0);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDC_CUSTOM:
          if (CommandCode(lParam) == BN_CLICKED) askAReverbInfo(dlg);
          return TRUE;
        case IDOK: {
          for (int id = IDC_CANYON; id <= IDC_CUSTOM; ++id) {
            if (!IsDlgButtonChecked(dlg, id)) continue;
            if (id != IDC_CUSTOM) {
              const Setting& s = kSettings[id - IDC_CANYON];
              for (int i = 0; i < 3; ++i) {
                params->dInGain[i] = s.inGain[i];
                params->dOutGain[i] = s.outGain[i];
                params->dTapSecs[i] = s.tapSecs[i];
              }
            }
            break;
          }
          TakeOfferedChannels(dlg, &params->fLeft, &params->fRight);
          EndDialog(dlg, 1);
          return TRUE;
        }
      }
  }
  return FALSE;
}

BOOL AREVERBDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      notify = false;
      StartDialog(dlg, reverbOwner, nullptr);
      InitLabelledLevel(dlg, IDC_AREVERBDELAY, IDC_AREVERBDELAYEDIT, IDC_TOP, IDC_BOTTOM, 0.25, kLeastDelay, 1.0);
      InitLabelledLevel(dlg, IDC_AREVERBMIX, IDC_AREVERBMIXEDIT, IDC_TOP2, IDC_BOTTOM2, 0.50, 0.0, 1.0);
      notify = true;
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          customSetting(ReadLevel(dlg, IDC_AREVERBDELAYEDIT), ReadLevel(dlg, IDC_AREVERBMIXEDIT), *params);
          EndDialog(dlg, 1);
          return TRUE;
        default: {
          const int id = static_cast<int>(wParam);
          return LevelCommand(dlg, id, lParam, notify, IDC_AREVERBDELAY, IDC_AREVERBDELAYEDIT, kLeastDelay, 1.0) ||
                 LevelCommand(dlg, id, lParam, notify, IDC_AREVERBMIX, IDC_AREVERBMIXEDIT, 0.0, 1.0);
        }
      }
  }
  return FALSE;
}
