/*
 * Passes menu queries and template parsing straight to the window manager's menu code, so tests
 * see the same loop state and parser it uses.
 */
#include "platform/testsupport/menu_seam.h"

#include "platform/user/menu_internal.h"

namespace kv::test {

MenuLoopState MenuLoop() { return kv::user::menu::CurrentMenuLoop(); }

std::optional<POINT> MenuItemPoint(HWND popupOrOwner, int pos) {
  return kv::user::menu::MenuItemPoint(popupOrOwner, pos);
}

const char* MenuPopupClass() { return kv::user::menu::PopupClassName(); }

HMENU MenuFromTemplateBytes(const std::vector<uint8_t>& bytes) { return kv::user::menu::ParseTemplate(bytes); }

}  // namespace kv::test
