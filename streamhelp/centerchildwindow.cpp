#include "platform/user/user.h"
#include "streamhelp/askdlg.h"

// Over the owner's centre, 5 pixels right and down; a negative position becomes 0, then one that
// would come within 5 pixels of the screen's far edge is pulled back, even below 0 for a dialog
// larger than the screen. Without an owner the screen stands in for it.
void _CENTERCHILDWINDOW(HWND owner, HWND dialog) {
  RECT o{}, d{};
  if (!owner || !IsWindow(owner)) owner = GetDesktopWindow();
  if (!IsWindow(dialog)) return;
  GetWindowRect(dialog, &d);
  GetWindowRect(owner, &o);
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  auto place = [](int ownerStart, int ownerSize, int size, int screen) {
    int p = (ownerSize - size) / 2 + ownerStart + 5;
    if (p < 0) p = 0;
    if (!(p < screen - size - 5)) p = screen - size - 5;
    return p;
  };
  const int x = place(o.left, o.right - o.left, dw, GetSystemMetrics(SM_CXSCREEN));
  const int y = place(o.top, o.bottom - o.top, dh, GetSystemMetrics(SM_CYSCREEN));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
