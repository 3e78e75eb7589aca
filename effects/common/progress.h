// The progress reports of one START: a local PROGRESSINFO sent to the notify window.
#pragma once

#include "platform/kernel/windef.h"
#include "streamhelp/progressinfo.h"

namespace kv::effects {

class Progress {
 public:
  // dwNotify: the message in the low word, the window in the high word; message 0 sends nothing.
  Progress(DWORD dwNotify, WPARAM wParam, const char* caption);

  // The first report: percent 0.
  void First();
  // After a chunk: 100 - remaining * 100 / total, sent when it differs from the last one sent.
  void Step(LONG remaining, LONG total);
  // The last report: percent 100, also after a failure.
  void Final();
  // The receiver set the cancel flag.
  bool Cancelled() const { return info_.fCancel != 0; }

 private:
  void send();

  PROGRESSINFO info_{};
  HWND window_;
  UINT message_;
  WPARAM wParam_;
  int last_ = 0;
};

}  // namespace kv::effects
