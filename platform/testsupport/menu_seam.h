// Menus for tests: what the menu loop has open, and the screen points of items to click.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/user/menu.h"
#include "platform/user/menu_hooks.h"

namespace kv::test {

using kv::user::menu::MenuLoopState;
// The menu loop as it is now (active false outside it).
MenuLoopState MenuLoop();
// The middle of item `pos` of an open pop-up window, or of the bar of a top-level window.
std::optional<POINT> MenuItemPoint(HWND popupOrOwner, int pos);
// The class of the pop-up windows (for FindWindowByClass).
const char* MenuPopupClass();
// A menu from template bytes, read within their size as LoadMenu reads a resource; NULL when
// malformed.
HMENU MenuFromTemplateBytes(const std::vector<uint8_t>& bytes);

}  // namespace kv::test
