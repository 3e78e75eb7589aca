// "MONOLEVEL": one level on a slider.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

// Bridges the ASK call and the dialog procedure; each call replaces it whole, so nothing carries
// over from an earlier dialog.
SingleLevel level;

}  // namespace

LONG ASKMONOLEVEL(HWND owner, LPCSTR title, double* value, double min, double max, int16_t* ok) {
  level = SingleLevel{*value, min, max, owner};
  return AskWithSliders("MONOLEVEL", owner, MONOLEVELDLGPROC, reinterpret_cast<LPARAM>(title), ok,
                        [&] { *value = level.value; });
}

BOOL MONOLEVELDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // The level is the dialog's only value, so there is nothing for init or store to do.
  return SingleLevelProc(dlg, message, wParam, lParam, level, nullptr, nullptr);
}
