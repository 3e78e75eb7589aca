// A test module with dialogs in its resources and a control class of its own, registered when it
// loads and gone when it unloads.
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace {

HINSTANCE gInstance = nullptr;

LRESULT CALLBACK DialProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;  // never takes the focus in a dialog
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

KVAPI int LibMain(HINSTANCE inst, WORD, WORD, LPSTR) {
  gInstance = inst;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = DialProc;
  wc.hInstance = inst;
  wc.lpszClassName = "KvDial";
  return RegisterClass(&wc) ? 1 : 0;
}

KVAPI int WEP(int) { return 1; }

KVAPI HINSTANCE DlgModInstance() { return gInstance; }
