// "MONOFADE", "STEREOFADE" and "CROSSFADE": a gain factor, a fade type and, for stereo, the
// channels, in one dialog procedure.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

// The gain part is handed to SingleLevelProc, which fills and reads it; init and store look after
// the remaining fields.
struct Fade {
  SingleLevel gain;
  // Borrowed from the caller, which is enough because the ASK call does not return before the
  // dialog ends.
  LPCSTR label;
  int16_t type, left, right;
};
Fade fade;

// The fade's controls beside the gain: its label, the channels and the fade type.
void init(HWND dlg) {
  SetDlgItemText(dlg, IDC_CAPTION, fade.label ? fade.label : "");
  CheckBothChannels(dlg);
  // The dialog opens on concave whatever type was passed in.
  CheckRadioButton(dlg, IDC_LINEAR, IDC_CONVEX, IDC_CONCAVE);
}

void store(HWND dlg) {
  ReadChannels(dlg, &fade.left, &fade.right);
  fade.type = FADE_LINEAR;
  // The type is the button's distance from IDC_LINEAR, so button ids and type values must keep the
  // same order. Counting down lets the lowest checked id win, and with none checked the type stays
  // FADE_LINEAR.
  for (int id = IDC_CONVEX; id >= IDC_LINEAR; --id)
    if (IsDlgButtonChecked(dlg, id)) fade.type = static_cast<int16_t>(id - IDC_LINEAR);
}

LONG ask(LPCSTR templateName, HWND owner, LPCSTR title, int16_t* ok, const auto& keep) {
  return AskWithSliders(templateName, owner, FADEDLGPROC, reinterpret_cast<LPARAM>(title), ok, keep);
}

}  // namespace

LONG ASKMONOFADE(HWND owner, LPCSTR title, LPCSTR label, double* gain, double min, double max, int16_t* fadeType,
                 int16_t* ok) {
  // The channels are only filler here: store may change them, but they are not handed back.
  fade = Fade{{*gain, min, max, owner}, label, *fadeType, 1, 1};
  return ask("MONOFADE", owner, title, ok, [&] {
    *gain = fade.gain.value;
    *fadeType = fade.type;
  });
}

LONG ASKSTEREOFADE(HWND owner, LPCSTR title, LPCSTR label, int16_t* left, int16_t* right, double* gain, double min,
                   double max, int16_t* fadeType, int16_t* ok) {
  fade = Fade{{*gain, min, max, owner}, label, *fadeType, *left, *right};
  return ask("STEREOFADE", owner, title, ok, [&] {
    *gain = fade.gain.value;
    *fadeType = fade.type;
    *left = fade.left;
    *right = fade.right;
  });
}

LONG ASKCROSSFADE(HWND owner, LPCSTR title, double min, double max, int16_t* fadeType, int16_t* ok) {
  // A crossfade has no gain to return, so the level starts at 0.0 and only the type is copied out.
  fade = Fade{{0.0, min, max, owner}, "", *fadeType, 1, 1};
  return ask("CROSSFADE", owner, title, ok, [&] { *fadeType = fade.type; });
}

BOOL FADEDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  return SingleLevelProc(dlg, message, wParam, lParam, fade.gain, init, store);
}
