// Menu and accelerator resources for a module's res/ tables (see platform/kernel/resbuild.h):
//
//   #include "platform/user/resmenu.h"
//   KV_RESOURCES(menus) {
//     using namespace kv::res;
//     AddMenu(b, 2, {
//       Popup("&File", {
//         Item("&New\tCtrl+N", 57600),
//         Item("&Open...\tCtrl+O", 57601, MF_GRAYED),
//         Separator(),
//         Item("E&xit", 57665),
//       }),
//       Popup("&Help", {Item("&About...", 57664)}),
//     });
//     AddAccelerators(b, 2, {
//       {'N', 57600, FVIRTKEY | FCONTROL},
//       {VK_F1, 57670, FVIRTKEY},
//       {'o', 57601},                   // the character 'o' (WM_CHAR)
//     });
//   }
//
// AddMenu writes the platform's menu template (RT_MENU) that LoadMenu reads; AddAccelerators
// writes 5-byte entries {fVirt, key, cmd} with 0x80 on the last one (RT_ACCELERATOR). Both only
// build bytes, so the resource generator needs nothing but the kernel's builder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/resbuild.h"
#include "platform/user/menu.h"

namespace kv::res {

struct MenuItemDef {
  std::string text;
  UINT id = 0;
  UINT flags = 0;                  // MF_GRAYED, MF_CHECKED, MF_MENUBREAK, ...
  std::vector<MenuItemDef> items;  // a pop-up's items
  bool popup = false;
};

inline MenuItemDef Item(std::string_view text, UINT id, UINT flags = 0) {
  return MenuItemDef{std::string(text), id, flags & ~(UINT)(MF_POPUP | MF_END), {}, false};
}
inline MenuItemDef Separator() { return MenuItemDef{std::string(), 0, MF_SEPARATOR, {}, false}; }
inline MenuItemDef Popup(std::string_view text, std::vector<MenuItemDef> items, UINT flags = 0) {
  return MenuItemDef{std::string(text), 0, flags & ~(UINT)(MF_POPUP | MF_END), std::move(items), true};
}

namespace detail {
inline void WriteMenuLevel(Bytes& out, const std::vector<MenuItemDef>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemDef& it = items[i];
    UINT option = it.flags | (it.popup ? MF_POPUP : 0) | (i + 1 == items.size() ? MF_END : 0);
    out.U16((uint16_t)option);
    if (!it.popup) out.U16((uint16_t)it.id);
    out.Str(it.text);
    if (it.popup) {
      // An empty pop-up still needs one item to end its level: a separator.
      if (it.items.empty())
        WriteMenuLevel(out, {Separator()});
      else
        WriteMenuLevel(out, it.items);
    }
  }
}
}  // namespace detail

// The template bytes of a menu bar (or of a pop-up loaded as a menu) with these items.
inline std::vector<uint8_t> MenuTemplate(const std::vector<MenuItemDef>& items) {
  Bytes out;
  out.U16(0).U16(0);  // version 0, items right after the header
  detail::WriteMenuLevel(out, items.empty() ? std::vector<MenuItemDef>{Separator()} : items);
  return out.Take();
}

inline void AddMenu(Builder& b, const ResName& name, const std::vector<MenuItemDef>& items) {
  b.Add(RT_MENU, name, MenuTemplate(items));
}

struct AccelDef {
  UINT key;  // a virtual key with FVIRTKEY, else a character
  UINT cmd;
  BYTE flags = 0;  // FVIRTKEY FSHIFT FCONTROL FALT FNOINVERT
};

inline std::vector<uint8_t> AcceleratorTable(const std::vector<AccelDef>& entries) {
  Bytes out;
  for (size_t i = 0; i < entries.size(); ++i) {
    BYTE flags = (BYTE)((entries[i].flags & 0x7F) | (i + 1 == entries.size() ? 0x80 : 0));
    out.U8(flags).U16((uint16_t)entries[i].key).U16((uint16_t)entries[i].cmd);
  }
  return out.Take();
}

inline void AddAccelerators(Builder& b, const ResName& name, const std::vector<AccelDef>& entries) {
  b.Add(RT_ACCELERATOR, name, AcceleratorTable(entries));
}

}  // namespace kv::res
