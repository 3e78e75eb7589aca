/*
 * Drives dialogs from a test by finding windows and sending them clicks, text queries or
 * EndDialog. ModalScript installs a hook that offers the current step the modal window and moves
 * on once the step returns true. ClickStep and EndStep build such steps, which return false until
 * their dialog is up.
 */
#include "platform/testsupport/dialog_seam.h"

#include "platform/testsupport/input_seam.h"
#include "platform/user/hooks.h"

namespace kv::test {
namespace {

bool HasCaption(HWND hwnd, const char* caption) {
  if (!caption) return true;
  char text[256] = {};
  GetWindowText(hwnd, text, sizeof text);
  return std::string(text) == caption;
}

}  // namespace

void ClickWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  // The centre in screen coordinates: edges 10 and 30 give 20.
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void ClickDlgItem(HWND dlg, int id) { ClickWindow(GetDlgItem(dlg, id)); }

std::string DlgItemText(HWND dlg, int id) {
  HWND item = GetDlgItem(dlg, id);
  if (!item) return {};
  int n = GetWindowTextLength(item);
  // One extra character makes room for the terminator that GetWindowText writes; the resize below
  // drops it again.
  std::string s((size_t)n + 1, '\0');
  GetWindowText(item, s.data(), n + 1);
  s.resize((size_t)n);
  return s;
}

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  // The hook holds a pointer to this object, which is why the destructor must remove it.
  kv::user::SetModalHook([this, running = false](HWND hwnd) mutable {
    if (running || next_ >= steps_.size()) return;  // a step that runs a loop of its own is not asked again inside
    running = true;
    // The index moves only after the step returns, so a step that refuses is offered the next turn
    // again.
    if (steps_[next_](hwnd)) ++next_;
    running = false;
  });
}

ModalScript::~ModalScript() { kv::user::SetModalHook(nullptr); }

ModalScript::Step ClickStep(const char* caption, int id) {
  // The text is copied because the step runs later, when the caller's string may be gone. The
  // separate flag keeps null, any caption, apart from an empty caption.
  std::string want = caption ? caption : "";
  bool any = caption == nullptr;
  return [want, any, id](HWND hwnd) {
    if (!IsWindowVisible(hwnd) || !HasCaption(hwnd, any ? nullptr : want.c_str()) || !GetDlgItem(hwnd, id))
      return false;
    ClickDlgItem(hwnd, id);
    return true;
  };
}

ModalScript::Step EndStep(const char* caption, int result) {
  std::string want = caption ? caption : "";
  bool any = caption == nullptr;
  return [want, any, result](HWND hwnd) {
    if (!HasCaption(hwnd, any ? nullptr : want.c_str())) return false;
    return EndDialog(hwnd, result) != FALSE;
  };
}

}  // namespace kv::test
