/*
 * Records, through a small popup window, the progress messages sent to it, reaching the recorder
 * from the window procedure through one file-level pointer that the constructor sets and the
 * destructor clears.
 */
#include "tests/streamhelp/progress_recorder.h"

#include "platform/user/user.h"
#include "streamhelp/progressinfo.h"

namespace kv::audiotest {
namespace {

ProgressRecorder* active = nullptr;

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProgressMessage && active) {
    auto* info = reinterpret_cast<PROGRESSINFO*>(lParam);
    active->reports.push_back({wParam, info->nPercent, info->szText, info->fCancel});
    // The push came first, so size minus one is this report's index: cancelAt 0 cancels the first
    // report, and -1 never matches.
    if (static_cast<int>(active->reports.size()) - 1 == active->cancelAt) info->fCancel = 1;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

ProgressRecorder::ProgressRecorder() {
  // A second registration of the same class name would fail, so later recorders reuse the first
  // result.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = "KvProgressRecorder";
    return RegisterClass(&wc) != 0;
  }();
  if (registered)
    hwnd_ = CreateWindow("KvProgressRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  active = this;
}

ProgressRecorder::~ProgressRecorder() {
  if (active == this) active = nullptr;
  if (hwnd_) DestroyWindow(hwnd_);
}

DWORD ProgressRecorder::Notify() const { return static_cast<DWORD>(MAKELONG(kProgressMessage, HandleToWord(hwnd_))); }

std::vector<int> ProgressRecorder::Percents() const {
  std::vector<int> out;
  for (const Report& r : reports) out.push_back(r.percent);
  return out;
}

}  // namespace kv::audiotest
