// Dialog-init data for a module's resource tables: the initial items of a dialog's list and combo
// boxes, as resource RT_DLGINIT under the dialog's own name. CDialog sends them to the controls
// before OnInitDialog.
//
//   #include "platform/mfc/resdlginit.h"
//   KV_RESOURCES(dialogs) {
//     ...
//     kv::res::DlgInit init;
//     init.ComboItems(1023, {"Frames", "Time"});
//     kv::res::AddDlgInit(b, 110, init);
//   }
//
// Layout (little-endian): entries of u16 control id, u16 message (CB_ADDSTRING or LB_ADDSTRING),
// u32 size and that many bytes (the text and its NUL); a u16 0 ends the list.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/kernel/resbuild.h"
#include "platform/user/controls.h"

#define RT_DLGINIT MAKEINTRESOURCE(240)

namespace kv::res {

class DlgInit {
 public:
  DlgInit& Item(int id, UINT message, std::string_view text) {
    bytes_.U16(static_cast<uint16_t>(id)).U16(static_cast<uint16_t>(message));
    bytes_.U32(static_cast<uint32_t>(text.size() + 1)).Str(text);
    return *this;
  }
  DlgInit& ComboItems(int id, std::initializer_list<std::string_view> items) {
    for (std::string_view s : items) Item(id, CB_ADDSTRING, s);
    return *this;
  }
  DlgInit& ListItems(int id, std::initializer_list<std::string_view> items) {
    for (std::string_view s : items) Item(id, LB_ADDSTRING, s);
    return *this;
  }
  std::vector<uint8_t> Serialize() const {
    Bytes b = bytes_;
    b.U16(0);
    return b.Take();
  }

 private:
  Bytes bytes_;
};

inline void AddDlgInit(Builder& b, const ResName& dialogName, const DlgInit& init) {
  b.Add(RT_DLGINIT, dialogName, init.Serialize());
}

}  // namespace kv::res
