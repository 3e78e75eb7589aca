// Driving dialogs in tests: pressing their controls as a user does, and a modal hook that runs a
// script of steps against whatever modal loop is up (nested loops included).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user/user.h"

namespace kv::test {

// A press and release of the left button at the centre of a dialog's control (or of any
// window), through the input seam: the click happens when the dialog's loop reads its queue.
void ClickDlgItem(HWND dlg, int id);
void ClickWindow(HWND hwnd);

// The text of a dialog's control.
std::string DlgItemText(HWND dlg, int id);

// While it lives, the modal hook runs the steps in order. A step gets the window of the modal
// loop that called the hook (a dialog, a message box, a tracking loop's window) and returns true
// when it has done its part, false to be asked again at the loop's next turn; the script is done
// after its last step. The hook is called at every turn of a modal loop, so a step that waits for
// a particular dialog checks for it and returns false meanwhile.
class ModalScript {
 public:
  using Step = std::function<bool(HWND)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;
  bool Done() const { return next_ >= steps_.size(); }
  size_t StepsDone() const { return next_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

// Steps for a ModalScript: press a control of the dialog whose caption is `caption` (any dialog
// when null), or end that dialog with EndDialog.
ModalScript::Step ClickStep(const char* caption, int id);
ModalScript::Step EndStep(const char* caption, int result);

}  // namespace kv::test
