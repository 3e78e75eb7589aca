// A window that records the progress reports sent to it (SendMessage with a PROGRESSINFO in
// lParam) and can set the cancel flag at a chosen report.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/windef.h"

namespace kv::audiotest {

inline constexpr UINT kProgressMessage = 0x0400 + 77;

struct Report {
  WPARAM wParam;
  int percent;
  std::string text;
  int cancel;  // the flag as it arrived
};

class ProgressRecorder {
 public:
  ProgressRecorder();
  ~ProgressRecorder();
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

  HWND Window() const { return hwnd_; }
  // The notify value of an effect's START: the message in the low word, the window in the high.
  DWORD Notify() const;
  std::vector<int> Percents() const;

  std::vector<Report> reports;
  int cancelAt = -1;  // the index of the report that sets fCancel (-1: none)

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace kv::audiotest
