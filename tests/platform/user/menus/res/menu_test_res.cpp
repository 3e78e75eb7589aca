// The menu and accelerator tables the menu tests load from their own program.
#include "platform/user/resmenu.h"

// Registers two menus and one accelerator table for loading by number or name. Menu 1 is compared
// item by item in menu_resource_test.cpp, so the two have to change together.
KV_RESOURCES(menu_tests) {
  using namespace kv::res;
  AddMenu(b, 1,
          {
              Popup("&File",
                    {
                        Item("&New\tCtrl+N", 100),
                        Item("&Open...", 101),
                        Separator(),
                        Popup("&Recent", {Item("&One", 110), Item("&Two", 111)}),
                        Item("E&xit", 102),
                    }),
              Popup("&Edit",
                    {
                        Item("&Undo\tCtrl+Z", 200, MF_GRAYED),
                        Item("Cu&t\tCtrl+X", 201),
                        Item("&Copy\tCtrl+C", 202, MF_CHECKED),
                    }),
              Item("&Go!", 400),
              Popup("&Help", {Item("&About...", 301)}),
          });
  AddMenu(b, "SMALL", {Popup("&A", {Item("&B", 1)})});
  // Numbered apart from the menus, so 1 is free here too. 100, 200 and 201 repeat ids of menu 1,
  // while 500 to 502 belong to no menu item. 'q' lacks FVIRTKEY and so matches a character, not a
  // key.
  AddAccelerators(b, 1,
                  {
                      {'N', 100, FVIRTKEY | FCONTROL},
                      {'Z', 200, FVIRTKEY | FCONTROL},
                      {'X', 201, FVIRTKEY | FCONTROL},
                      {VK_RETURN, 500, FVIRTKEY | FALT},
                      {VK_F1, 501, FVIRTKEY | FSHIFT},
                      {'q', 502},
                      {VK_F4, SC_CLOSE, FVIRTKEY | FCONTROL},
                  });
}
