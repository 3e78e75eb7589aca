// Internal view of the menu loop for the test-support library: what is open and where items are
// on the screen. The suite's code never includes this.
#pragma once

#include <optional>
#include <vector>

#include "platform/user/menu.h"

namespace kv::user::menu {

struct PopupInfo {
  HMENU menu = nullptr;
  HWND window = nullptr;
  int selection = -1;  // the highlighted item, -1 for none
};

struct MenuLoopState {
  bool active = false;
  HWND owner = nullptr;
  int barSelection = -1;          // the highlighted bar item; -2 for the system menu box; -1 for none
  std::vector<PopupInfo> popups;  // outermost first
};
MenuLoopState CurrentMenuLoop();

// The screen point at the middle of item `pos`: of an open pop-up window, or of the bar of a
// top-level window. nullopt when there is no such item.
std::optional<POINT> MenuItemPoint(HWND popupOrOwner, int pos);

// The window class of the pop-up windows.
const char* PopupClassName();

}  // namespace kv::user::menu
