// The module-wide state of ZUNOT and the two callbacks a run hands to its plug-in.
#include "filterhost/ZunotState.h"
#include "filterhost/zunot.h"
#include "platform/user/user.h"

ZunotState& Zunot() {
  static ZunotState state;
  return state;
}

// Dispatches every waiting message; Escape and a close command set the abort flag.
Boolean ABORTPROC(void) {
  ZunotState& zunot = Zunot();
  if (zunot.abortFlag) return static_cast<Boolean>(zunot.abortFlag);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) zunot.abortFlag = 1;
    if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE) zunot.abortFlag = 1;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<Boolean>(zunot.abortFlag);
}

// Sends the percentage done to the progress window: (done * 100) / total in signed 32-bit
// arithmetic, a total of 0 taken as 1, the low 16 bits of the quotient.
void MYPROGRESSPROC(int32_t done, int32_t total) {
  const HWND target = Zunot().progressWindow;
  if (!target) return;
  if (total == 0) total = 1;
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(done) * 100u);
  const auto percent = static_cast<int32_t>(static_cast<int64_t>(product) / total);
  SendMessage(target, WM_FILTERPROGRESS, 1, MAKELONG(LOWORD(percent), 0));
}
