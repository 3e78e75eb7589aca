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
// The layout is the dialog manager's (kv::res::DialogInit in platform/user/resdialog.h); this is
// the class library's spelling of it, with helpers for list and combo boxes.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/user/resdialog.h"

namespace kv::res {

class DlgInit : public DialogInit {
 public:
  DlgInit& Item(int id, UINT message, std::string_view text) {
    Add(id, message, text);
    return *this;
  }
  DlgInit& ComboItems(int id, std::initializer_list<std::string_view> items) {
    Items(id, CB_ADDSTRING, items);
    return *this;
  }
  DlgInit& ListItems(int id, std::initializer_list<std::string_view> items) {
    Items(id, LB_ADDSTRING, items);
    return *this;
  }
};

inline void AddDlgInit(Builder& b, const ResName& dialogName, const DlgInit& init) {
  AddDialogInit(b, dialogName, init);
}

}  // namespace kv::res
