// A dialog template as the dialog manager uses it, read from the serialised form of
// platform/user/resdialog.h (every field checked against the bytes there are).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/resource.h"
#include "platform/kernel/windef.h"

namespace kv::user::dialogs {

struct ItemTemplate {
  int x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  kv::ResName cls;   // a predefined ordinal is turned into its class name
  kv::ResName text;  // an id names an icon resource
  std::vector<uint8_t> data;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  bool hasMenu = false;
  kv::ResName menu;
  bool hasClass = false;
  kv::ResName cls;
  std::string caption;
  int pointSize = 0;
  std::string face;
  std::vector<ItemTemplate> items;
};

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes);

}  // namespace kv::user::dialogs
