// "CHANNEL": the left, the right or both channels.
#include "platform/user/controls.h"
#include "streamhelp/askdlg.h"
#include "streamhelp/dlgcommon.h"

namespace {

using namespace kv::sndweave;

struct Channel {
  int16_t left, right;
  HWND owner;
};
// The window procedure gets only the title through lParam, so the owner and the choice pass
// through this one record, which serves a single dialog at a time.
Channel channel;

}  // namespace

LONG ASKCHANNEL(HWND owner, LPCSTR title, int16_t* left, int16_t* right, int16_t* ok) {
  channel = Channel{*left, *right, owner};
  // OK ends with 1 and copies the choice back; Cancel ends with 0 and leaves the caller's pair as
  // it was.
  if (RunDialog("CHANNEL", owner, CHANNELDLGPROC, reinterpret_cast<LPARAM>(title), ok)) {
    *left = channel.left;
    *right = channel.right;
  }
  return EFFERR_OK;
}

BOOL CHANNELDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CloseOrCancel(dlg, message, wParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      StartDialog(dlg, channel.owner, reinterpret_cast<LPCSTR>(lParam));
      // The pair passed in does not preselect a button.
      CheckBothChannels(dlg);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          ReadChannels(dlg, &channel.left, &channel.right);
          EndDialog(dlg, 1);
          return TRUE;
      }
  }
  return FALSE;
}
