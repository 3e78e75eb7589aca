// Driving SNDWEAVE's parameter dialogs headless: an owner window, and steps for the modal hook
// that act on the dialog that is up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/user.h"

namespace kv::audiotest {

// A step that runs `act` once on the modal window whose caption is `caption` (any when null).
kv::test::ModalScript::Step Act(const char* caption, std::function<void(HWND)> act);
// A step that waits (up to `turns` turns of the modal loop, then fails the test) until
// `condition` holds for the modal window with that caption: for clicks, which the loop handles
// when it reads its queue.
kv::test::ModalScript::Step Until(const char* caption, std::function<bool(HWND)> condition, int turns = 2000);
// A step that presses OK (IDOK) or Cancel of that window.
kv::test::ModalScript::Step Press(const char* caption, int id);

// A slider's position (SLDM_GETPOS or SLDM_GETPOS2), signed.
int SliderPos(HWND dlg, int id, bool second = false);
// Moves a slider's thumb as a drag does: SLDM_SETPOS or SLDM_SETPOS2 to the slider.
void MoveSlider(HWND dlg, int id, int position, bool second = false);
std::string Text(HWND dlg, int id);
bool Checked(HWND dlg, int id);
bool Enabled(HWND dlg, int id);

// A top-level window the dialogs are owned by, for the lifetime of the object.
class Owner {
 public:
  Owner(int x = 100, int y = 100, int cx = 400, int cy = 300);
  ~Owner();
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  operator HWND() const { return hwnd_; }

 private:
  HWND hwnd_;
};

}  // namespace kv::audiotest
