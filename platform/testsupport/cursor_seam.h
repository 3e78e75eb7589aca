// Cursors and icons for tests: which module resource a handle stands for, and its image as the
// resource has it (colours, mask, hot spot), to compare with what was drawn or set.
#pragma once

#include <optional>
#include <string>

#include "platform/user/icon_image.h"
#include "platform/user/user.h"

namespace kv::test {

struct CursorResource {
  bool icon = false;
  HINSTANCE instance = nullptr;
  std::string name;  // "#n" for numbers
};

// The module resource behind a cursor or icon handle; nothing for stock shapes and bad handles.
std::optional<CursorResource> CursorResourceOf(HANDLE handle);

// The decoded image of a module's cursor or icon handle; nothing when it has none.
std::optional<kv::user::IconBitmap> CursorImageOf(HANDLE handle);

}  // namespace kv::test
