/*
 * Builds modal-loop steps that recognise a dialog by its visibility and caption, and wraps the
 * slider and control calls the tests make on it. A step returns false while its window or
 * condition is not there yet and true once it is finished. Press builds on Act, and Owner supplies
 * the window that dialogs are opened over.
 */
#include "tests/streamhelp/dialog_support.h"

#include <gtest/gtest.h>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"

namespace kv::audiotest {
namespace {

bool hasCaption(HWND hwnd, const char* caption) {
  if (!caption) return true;
  char text[256] = "";
  GetWindowText(hwnd, text, sizeof text);
  return std::string(text) == caption;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

kv::test::ModalScript::Step Act(const char* caption, std::function<void(HWND)> act) {
  // The caption is copied because the step runs after this call has returned; the flag keeps null,
  // which matches any window, apart from an empty caption.
  std::string want = caption ? caption : "";
  const bool any = caption == nullptr;
  return [want, any, act](HWND hwnd) {
    if (!IsWindowVisible(hwnd) || !hasCaption(hwnd, any ? nullptr : want.c_str())) return false;
    act(hwnd);
    return true;
  };
}

kv::test::ModalScript::Step Until(const char* caption, std::function<bool(HWND)> condition, int turns) {
  std::string want = caption ? caption : "";
  const bool any = caption == nullptr;
  // The countdown lives in the step and runs only on turns where the right window is up. With 3
  // turns the condition is tried three times, and the third miss fails the test.
  return [want, any, condition, turns, left = turns](HWND hwnd) mutable {
    if (!IsWindowVisible(hwnd) || !hasCaption(hwnd, any ? nullptr : want.c_str())) return false;
    if (condition(hwnd)) return true;
    if (--left > 0) return false;
    ADD_FAILURE() << "a dialog's state did not come within " << turns << " turns";
    // The step counts as finished even after the failure, so the wait ends.
    return true;
  };
}

kv::test::ModalScript::Step Press(const char* caption, int id) {
  return Act(caption, [id](HWND dlg) {
    // The command is sent, not queued, so the dialog has handled it when the step returns.
    SendMessage(dlg, WM_COMMAND, id, MAKELONG(HandleToWord(GetDlgItem(dlg, id)), BN_CLICKED));
  });
}

int SliderPos(HWND dlg, int id, bool second) {
  return static_cast<int16_t>(SendDlgItemMessage(dlg, id, second ? SLDM_GETPOS2 : SLDM_GETPOS, 0, 0));
}

void MoveSlider(HWND dlg, int id, int position, bool second) {
  // The cast keeps a negative position to 16 bits: -5 goes as 0xFFFB.
  SendDlgItemMessage(dlg, id, second ? SLDM_SETPOS2 : SLDM_SETPOS, static_cast<WORD>(position), 0);
}

std::string Text(HWND dlg, int id) { return kv::test::DlgItemText(dlg, id); }
bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) != 0; }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

Owner::Owner(int x, int y, int cx, int cy) {
  // The static makes the registration happen once per process, however many owners are made.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "KvDialogOwner";
    return RegisterClass(&wc) != 0;
  }();
  hwnd_ = registered ? CreateWindow("KvDialogOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, cx, cy, nullptr,
                                    nullptr, nullptr, nullptr)
                     : nullptr;
}

Owner::~Owner() {
  // A test may already have destroyed the window, so the handle is checked first.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

}  // namespace kv::audiotest
