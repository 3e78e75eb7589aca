// The menu template reader behind LoadMenu: any bytes give a menu or nothing, never a read past
// them; a menu that comes out is walked and destroyed.
#include <cstdint>
#include <span>

#include "platform/user/menu_internal.h"

namespace {

void Walk(HMENU m, int depth) {
  if (depth > 20) return;
  char text[64];
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    GetMenuString(m, i, text, sizeof text, MF_BYPOSITION);
    (void)GetMenuState(m, i, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(m, i)) Walk(sub, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HMENU m = kv::user::menu::ParseTemplate(std::span<const uint8_t>(data, size))) {
    Walk(m, 0);
    DestroyMenu(m);
  }
  return 0;
}
