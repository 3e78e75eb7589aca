// "DURATION": a duration in milliseconds, typed.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"
#include "streamhelp/dlgtext.h"

namespace {

using namespace kv::sndweave;

struct Duration {
  LONG milliseconds;
  HWND owner;
};
// Holds the owner and the value between the ASK call and the dialog procedure, as lParam is taken
// by the title.
Duration duration;

}  // namespace

LONG ASKDURATION(HWND owner, LPCSTR title, LONG* milliseconds, int16_t* ok) {
  duration = Duration{*milliseconds, owner};
  // After Cancel the caller's duration stays untouched.
  if (RunDialog("DURATION", owner, DURATIONDLGPROC, reinterpret_cast<LPARAM>(title), ok))
    *milliseconds = duration.milliseconds;
  return EFFERR_OK;
}

BOOL DURATIONDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(dlg, duration.owner, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          // Room for 32 characters and the terminator; the longest 32-bit value, "-2147483648",
          // takes 11. An empty edit leaves the text empty, which parses as 0.
          char text[33] = "";
          GetDlgItemText(dlg, IDC_DURATION, text, sizeof text);
          duration.milliseconds = ParseMilliseconds(text);
          EndDialog(dlg, 1);
          return TRUE;
        }
      }
  }
  return FALSE;
}
