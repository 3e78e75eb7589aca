// The icon tests' own icon, cursor and a dialog that shows the icon.
#include "platform/user/resdialog.h"
#include "tests/platform/user/icon_pictures.h"

KV_RESOURCES(icons) {
  kv::res::AddIcon(b, icontest::kIcon, kv::res::IconImage(32, 32, 4, icontest::Palette(), icontest::IconPixel));
  kv::res::AddCursor(b, icontest::kCursor, icontest::kHotX, icontest::kHotY,
                     kv::res::IconImage(32, 32, 1, {0x000000, 0xFFFFFF}, icontest::CursorPixel));
  kv::res::Dialog d(0, 0, 120, 60, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
  d.Caption("Icon").Icon(icontest::kIcon, 300, 4, 4);
  kv::res::AddDialog(b, 100, d);
}
