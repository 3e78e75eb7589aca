// The menu objects and what the menu files share: the handle table, item lookup, layout and
// painting of the bar and of pop-ups, the menu loop.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/user/menu.h"

namespace kv::user::menu {

struct Item {
  UINT flags = 0;  // type and state bits: MF_SEPARATOR MF_POPUP MF_BITMAP MF_OWNERDRAW MF_GRAYED ...
  UINT id = 0;     // the command; 0 for separators and pop-ups
  HMENU popup = nullptr;
  std::string text;   // with its '&' prefixes and an optional "\t" accelerator part
  UINT_PTR data = 0;  // MF_BITMAP: the bitmap's handle; MF_OWNERDRAW: the item data
  RECT rect{};        // bar: window coordinates of the owner; pop-up: client coordinates
};

struct Menu {
  std::vector<Item> items;
  bool popup = false;   // made by CreatePopupMenu (or a pop-up of a template)
  bool system = false;  // a window's system menu
  HWND systemOwner = nullptr;
};

// Stored item state bits (what GetMenuState reports).
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_MENUBARBREAK | MF_MENUBREAK |
                            MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_POPUP | MF_HELP | MF_USECHECKBITMAPS;

kv::HandleTable<Menu>& Menus();
Menu* Get(HMENU h);  // null for 0 and stale handles
HMENU NewMenu(bool popup);

// An item found by command (depth first through the pop-ups) or by position.
struct Found {
  HMENU menu = nullptr;  // the menu that holds it
  int pos = -1;
};
Found FindItem(HMENU hmenu, UINT idItem, UINT flags);
// The pop-up that holds the command `id` below `root` and its position in its own parent; pos -1
// when the item sits in `root` itself.
struct Holder {
  HMENU popup = nullptr;
  HMENU parent = nullptr;
  int pos = -1;
};
bool FindHolder(HMENU root, UINT id, Holder* out);

// The text without '&' prefixes ("&&" gives '&'), the part before a tab, the part after it.
std::string DisplayText(const std::string& text);
std::string LabelPart(const std::string& text);
std::string AcceleratorPart(const std::string& text);
// The mnemonic of an item (the character after a single '&', lower case), 0 when none.
int Mnemonic(const std::string& text);

// Parses a template held in `bytes`; NULL when malformed.
HMENU ParseTemplate(std::span<const uint8_t> bytes);

// -- layout and painting (menu_draw.cpp) ----------------------------------------------------------
// Lays out the bar items of a window of that width; returns the bar height (whole rows of
// SM_CYMENU). Item rectangles are placed from (left, top) in window coordinates.
int LayoutBar(HMENU hmenu, int left, int top, int width);
// The bar's rectangle in window coordinates as the frame code places it (empty without a bar).
RECT BarRect(HWND hwnd);
// The bar height the frame code asks for, from the window's whole width.
int BarHeightForWindowWidth(HWND hwnd, HMENU hmenu, int windowWidth);
// The width of the window's frame (border, dialog frame or sizing frame).
int FrameWidthOf(HWND hwnd);
void PaintBar(HWND hwnd, HMENU hmenu, HDC hdc, const RECT& bar);
void RepaintBar(HWND hwnd);
// Measures a pop-up's items (client coordinates from 0, 0); returns the client size.
SIZE LayoutPopup(HMENU hmenu);
void PaintPopup(HMENU hmenu, HDC hdc, const RECT& client);

// -- the menu loop (menu_track.cpp) --------------------------------------------------------------
bool InMenuLoop();
// The window a system menu belongs to: its items' states follow the window before it opens.
void UpdateSystemMenu(HWND hwnd, HMENU sys);
// The window's system menu if it has one (made on first use).
HMENU SystemMenuOf(HWND hwnd);
// Destroys a window's system menu copy (the window goes, or GetSystemMenu reverts).
void ForgetSystemMenu(HWND hwnd);

}  // namespace kv::user::menu
