#include "streamhelp/report.h"

#ifdef KV_HAVE_USER
#include "platform/user/user.h"
#endif

namespace kv::sndweave {

void Report(HWND window, UINT message, WPARAM wParam, PROGRESSINFO& info) {
  if (!message) return;
#ifdef KV_HAVE_USER
  SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(&info));
#endif
}

}  // namespace kv::sndweave
