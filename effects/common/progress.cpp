/*
 * Tells a window how far an operation has come and lets it ask for a stop. Each message carries
 * the address of the same record, so a cancel flag the receiver sets during SendMessage is there
 * for Cancelled to read afterwards.
 */
#include "effects/common/progress.h"

#include <algorithm>
#include <cstring>

#include "platform/user/user.h"
#include "streamhelp/muldiv.h"

namespace kv::effects {

Progress::Progress(DWORD dwNotify, WPARAM wParam, const char* caption)
    : window_(WordToHandle<HWND>(HIWORD(dwNotify))), message_(LOWORD(dwNotify)), wParam_(wParam) {
  info_.fCancel = 0;
  const size_t n = caption ? std::min(std::strlen(caption), sizeof info_.szText - 1) : 0;
  if (n) std::memcpy(info_.szText, caption, n);
  info_.szText[n] = 0;
}

void Progress::send() {
  if (message_) SendMessage(window_, message_, wParam_, reinterpret_cast<LPARAM>(&info_));
}

void Progress::First() {
  if (!message_) return;
  info_.nPercent = 0;
  last_ = 0;
  send();
}

void Progress::Step(LONG remaining, LONG total) {
  if (!message_ || total <= 0) return;
  // With 250 of 1000 frames remaining this gives 100 - 25 = 75.
  const int percent = 100 - MULDIV32(remaining, 100, total);
  if (percent == last_) return;
  last_ = percent;
  info_.nPercent = static_cast<int16_t>(percent);
  send();
}

void Progress::Final() {
  if (!message_) return;
  info_.nPercent = 100;
  send();
}

}  // namespace kv::effects
