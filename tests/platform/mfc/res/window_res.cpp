// Resources of the window tests' program: dialogs with their init data, bitmap button pictures
// and strings.
#include "platform/kernel/resbuild.h"
#include "platform/mfc/resdlginit.h"
#include "platform/user/resdialog.h"
#include "platform/user/resmenu.h"

namespace {
std::string Bmp(const char* name) { return std::string(KV_TEST_BMP_DIR) + "/" + name; }
}  // namespace

KV_RESOURCES(dialogs) {
  using kv::res::Dialog;
  Dialog exchange(10, 10, 220, 160, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  exchange.Caption("Data Exchange").Font(8, "MS Sans Serif");
  exchange.EditText(1001, 5, 5, 40, 12, ES_AUTOHSCROLL);
  exchange.EditText(1002, 5, 20, 40, 12, ES_AUTOHSCROLL);
  exchange.EditText(1003, 5, 35, 40, 12, ES_AUTOHSCROLL);
  exchange.EditText(1004, 5, 50, 40, 12, ES_AUTOHSCROLL);
  exchange.EditText(1005, 5, 65, 40, 12, ES_AUTOHSCROLL);
  exchange.EditText(1006, 5, 80, 40, 12, ES_AUTOHSCROLL);
  exchange.AutoCheckBox("Check", 1010, 60, 5, 50, 10);
  // The radio group runs in the order of creation, not of ids, from this WS_GROUP to the next one
  // at "After". Its buttons are 1020, 1021 and 1022, so "Third" has index 2, the static text
  // between them not being counted.
  exchange.AutoRadioButton("First", 1020, 60, 20, 50, 10, WS_GROUP | WS_TABSTOP);
  exchange.AutoRadioButton("Second", 1021, 60, 32, 50, 10);
  exchange.Control("STATIC", "Not a button", 1024, 60, 44, 50, 10, WS_VISIBLE);  // inside the group, skipped
  exchange.AutoRadioButton("Third", 1022, 60, 56, 50, 10);
  exchange.AutoCheckBox("After", 1023, 60, 68, 50, 10, WS_GROUP);  // starts the next group
  // The first combo box only lets the user choose from its list; the second has an edit field, so
  // its text need not be an entry.
  exchange.ComboBox(1030, 120, 5, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL);
  exchange.ComboBox(1031, 120, 20, 60, 60, CBS_DROPDOWN | WS_VSCROLL);
  exchange.ListBox(1040, 120, 35, 60, 40);
  exchange.DefPushButton("OK", IDOK, 40, 140, 50, 14);
  exchange.PushButton("Cancel", IDCANCEL, 110, 140, 50, 14);
  kv::res::AddDialog(b, 200, exchange);
  // The template holds no list entries; they come from this init data, which carries the same
  // number, 200, and names the controls by id.
  kv::res::DlgInit init;
  init.ComboItems(1030, {"Red", "Green", "Blue"}).ComboItems(1031, {"Frames", "Time"});
  init.ListItems(1040, {"One", "Two", "Three"});
  kv::res::AddDlgInit(b, 200, init);

  Dialog buttons(0, 0, 160, 60, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  buttons.Caption("Bitmap Buttons");
  // The captions are the stems of the bitmap names below: PLAY has several pictures, STOP only
  // STOPU, and NONE has none at all.
  buttons.Control("BUTTON", "PLAY", 1100, 5, 5, 40, 30, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
  buttons.Control("BUTTON", "STOP", 1101, 50, 5, 40, 30, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
  buttons.Control("BUTTON", "NONE", 1102, 95, 5, 40, 30, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);
  kv::res::AddDialog(b, 210, buttons);

  Dialog subclass(0, 0, 120, 40, WS_POPUP | WS_CAPTION);
  subclass.Caption("Subclass");
  subclass.EditText(1200, 5, 5, 100, 12, ES_AUTOHSCROLL);
  kv::res::AddDialog(b, 220, subclass);
}

KV_RESOURCES(bitmaps) {
  b.AddBitmapFile("PLAYU", Bmp("playu.bmp"));
  b.AddBitmapFile("PLAYD", Bmp("playd.bmp"));
  b.AddBitmapFile("PLAYX", Bmp("playx.bmp"));
  b.AddBitmapFile("STOPU", Bmp("stopu.bmp"));
}

// Menu and accelerators share the number 400 but are different resource types. In the routing
// tests the view handles 100, its update handler disables 201, and nobody handles 204, so the
// items open as enabled, greyed, greyed. F5 and F6 send the first two commands.
KV_RESOURCES(menus) {
  using namespace kv::res;
  AddMenu(b, 400, {Popup("&Edit", {Item("&View only", 100), Item("&Disabled", 201), Item("&Nobody", 204)})});
  AddAccelerators(b, 400, {{VK_F5, 100, FVIRTKEY}, {VK_F6, 201, FVIRTKEY}});
}

// The test module has a string 500 of its own, so the text shown tells whose table was used.
KV_RESOURCES(strings) {
  b.AddStrings({{0xE000, "Window Tests"}, {500, "The program's own prompt"}, {501, "Range %1 to %2"}});
}
