/*
 * Runs the parameter dialogs and keeps each level's slider and edit in step. RunDialog starts a
 * template, and the dialog procedure passes each message to CloseOrCancel before handling its own.
 * A level is filled in at WM_INITDIALOG; after that LevelCommand carries a slider move to the edit
 * or a typed number to the slider. Both directions share the caller's notify flag, which has to be
 * off whenever code changes a control, or the two would answer each other. Results are taken from
 * the edits on OK.
 */
#include "streamhelp/dlgcommon.h"

#include <initializer_list>

#include "platform/kernel/module.h"
#include "platform/user/controls.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgtext.h"
#include "streamhelp/sndweave.h"

namespace kv::sndweave {

// A module value below 32 is an error code, not a handle. The test reads module_, which is
// initialised first because it is declared first.
SliderLibrary::SliderLibrary()
    : module_(LoadLibrary("GLIDEBAR.DLL")), loaded_(reinterpret_cast<uintptr_t>(module_) >= 32) {}

SliderLibrary::~SliderLibrary() {
  if (loaded_) FreeLibrary(module_);
}

int RunDialog(LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param, int16_t* ok) {
  const int end = DialogBoxParam(Instance(), templateName, owner, proc, param);
  *ok = static_cast<int16_t>(end);
  // The full code is returned, while *ok gets its low 16 bits.
  return end;
}

void StartDialog(HWND dlg, HWND owner, LPCSTR title) {
  _CENTERCHILDWINDOW(owner, dlg);
  if (title) SetWindowText(dlg, title);
}

bool CloseOrCancel(HWND dlg, UINT message, WPARAM wParam) {
  if (message == WM_CLOSE) {
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  // The whole of wParam is the control id here; the notification code sits in the high word of
  // lParam, where CommandCode reads it.
  if (message == WM_COMMAND && wParam == IDCANCEL) {
    EndDialog(dlg, 0);
    return true;
  }
  return false;
}

void ShowRange(HWND dlg, int top, int bottom, double minimum, double maximum) {
  SetDlgItemText(dlg, top, FormatLevel(maximum).c_str());
  SetDlgItemText(dlg, bottom, FormatLevel(minimum).c_str());
}

void ShowLevel(HWND dlg, int edit, double value) { SetDlgItemText(dlg, edit, FormatLevel(value).c_str()); }

void SetSliderRange(HWND dlg, int slider, double minimum, double maximum) {
  // The minimum goes in the low word and the maximum in the high word. The WORD casts keep the
  // bits of a negative position: -1.00 becomes -100, sent as 0xFF9C.
  const LPARAM range = MAKELONG(static_cast<WORD>(SliderPosition(minimum)), static_cast<WORD>(SliderPosition(maximum)));
  SendDlgItemMessage(dlg, slider, SLDM_SETRANGE, 0, range);
}

void SetSliderPos(HWND dlg, int slider, UINT message, double value) {
  SendDlgItemMessage(dlg, slider, message, static_cast<WORD>(SliderPosition(value)), 0);
}

void ShowSliderPos(HWND dlg, int slider, UINT message, int edit) {
  // The cast brings the sign back: 0xFF9C reads as -100 and shows as "-1.00".
  const int position = static_cast<int16_t>(SendDlgItemMessage(dlg, slider, message, 0, 0));
  ShowLevel(dlg, edit, PositionLevel(position));
  // Repaints the edit at once, so that the number keeps up while the slider is being moved.
  UpdateWindow(GetDlgItem(dlg, edit));
}

double ReadLevel(HWND dlg, int edit) {
  char text[81] = "";
  GetDlgItemText(dlg, edit, text, sizeof text);
  return ParseLevel(text);
}

// Text within the range is left as typed, since rewriting "0.2" as "0.20" would disturb the user
// in mid-entry. With a maximum of 1.0, a typed 1.5 is replaced by "1.00" and the slider goes to
// 100.
void FollowEdit(HWND dlg, int edit, int slider, UINT message, double minimum, double maximum) {
  const double value = ReadLevel(dlg, edit);
  const double clamped = ClampLevel(value, minimum, maximum);
  if (clamped != value) {
    ShowLevel(dlg, edit, clamped);
    UpdateWindow(GetDlgItem(dlg, edit));
  }
  SetSliderPos(dlg, slider, message, clamped);
}

void InitLevel(HWND dlg, int slider, int edit, double value, double minimum, double maximum) {
  ShowLevel(dlg, edit, value);
  SetSliderRange(dlg, slider, minimum, maximum);
  SetSliderPos(dlg, slider, SLDM_SETPOS, value);
}

// A command of either control returns true even when it is ignored, so the caller does not look
// further. Quiet sets the flag to true when it ends, which is right only because it is created
// where the flag was already true.
bool LevelCommand(HWND dlg, int id, LPARAM lParam, bool& notify, int slider, int edit, double minimum, double maximum) {
  if (id == slider) {
    if (notify) {
      Quiet quiet(notify);
      ShowSliderPos(dlg, slider, SLDM_GETPOS, edit);
    }
    return true;
  }
  if (id == edit) {
    if (notify && CommandCode(lParam) == EN_CHANGE) {
      Quiet quiet(notify);
      FollowEdit(dlg, edit, slider, SLDM_SETPOS, minimum, maximum);
    }
    return true;
  }
  return false;
}

void InitLabelledLevel(HWND dlg, int slider, int edit, int top, int bottom, double value, double minimum,
                       double maximum) {
  ShowRange(dlg, top, bottom, minimum, maximum);
  InitLevel(dlg, slider, edit, value, minimum, maximum);
}

void InitSingleLevel(HWND dlg, double value, double minimum, double maximum) {
  InitLabelledLevel(dlg, IDC_SLIDER, IDC_LEVEL, IDC_TOP, IDC_BOTTOM, value, minimum, maximum);
}

bool SingleLevelCommand(HWND dlg, WPARAM id, LPARAM lParam, bool& notify, double minimum, double maximum) {
  return LevelCommand(dlg, static_cast<int>(id), lParam, notify, IDC_SLIDER, IDC_LEVEL, minimum, maximum);
}

// The level is read from the edit, not the slider, so a typed 0.255 is kept although the slider
// stands at 25. `store` runs after that, while the dialog's controls can still be read.
BOOL SingleLevelProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam, SingleLevel& level, void (*init)(HWND),
                     void (*store)(HWND)) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      level.notify = false;
      StartDialog(dlg, level.owner, reinterpret_cast<LPCSTR>(lParam));
      if (init) init(dlg);
      InitSingleLevel(dlg, level.value, level.minimum, level.maximum);
      level.notify = true;
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          level.value = ReadLevel(dlg, IDC_LEVEL);
          if (store) store(dlg);
          EndDialog(dlg, 1);
          return TRUE;
        default:
          return SingleLevelCommand(dlg, wParam, lParam, level.notify, level.minimum, level.maximum);
      }
  }
  return FALSE;
}

// CheckRadioButton clears the ids from first to last, so the three buttons must stay numbered in
// sequence.
void CheckBothChannels(HWND dlg) { CheckRadioButton(dlg, IDC_LEFT, IDC_BOTH, IDC_BOTH); }

void DisableChannels(HWND dlg) {
  for (int id : {IDC_CHANNELS, IDC_LEFT, IDC_RIGHT, IDC_BOTH}) EnableWindow(GetDlgItem(dlg, id), FALSE);
}

void ReadChannels(HWND dlg, int16_t* left, int16_t* right) {
  // Both channels is the result unless one of the single buttons is checked; a null pointer skips
  // that half.
  int16_t l = 1, r = 1;
  if (IsDlgButtonChecked(dlg, IDC_LEFT)) {
    r = 0;
  } else if (IsDlgButtonChecked(dlg, IDC_RIGHT)) {
    l = 0;
  }
  if (left) *left = l;
  if (right) *right = r;
}

void OfferChannels(HWND dlg, bool stereo) {
  if (stereo) {
    CheckBothChannels(dlg);
  } else {
    DisableChannels(dlg);
  }
}

void TakeOfferedChannels(HWND dlg, int16_t* left, int16_t* right) {
  // The flag has to be saved first, because the next line overwrites it.
  const bool stereo = *left != 0;
  *left = *right = 1;
  if (stereo) ReadChannels(dlg, left, right);
}

}  // namespace kv::sndweave
