// Progress reports of SNDWEAVE's long operations (internal).
#pragma once

#include "platform/kernel/windef.h"
#include "streamhelp/progressinfo.h"

namespace kv::sndweave {

// SendMessage(window, message, wParam, &info); nothing when message is 0.
void Report(HWND window, UINT message, WPARAM wParam, PROGRESSINFO& info);

}  // namespace kv::sndweave
