/*
 * Sends a progress record synchronously, so whatever the receiver stores in it is there on return.
 */
#include "streamhelp/report.h"

#include "platform/user/user.h"

namespace kv::sndweave {

void Report(HWND window, UINT message, WPARAM wParam, PROGRESSINFO& info) {
  if (message) SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(&info));
}

}  // namespace kv::sndweave
