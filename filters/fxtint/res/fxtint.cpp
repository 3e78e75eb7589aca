/*
 * Registers the filter's menu text, About box, pick cursor and settings dialog with the resource
 * builder. The cursor has no stored bitmap: its pixels are computed from their distance to the
 * centre.
 */
#include "filters/framework/PlugInResources.h"
#include "filters/framework/preview/SettingsDialogTemplate.h"
#include "filters/fxtint/CChangeColorDlg.h"
#include "platform/user/resicon.h"

namespace {

// The pick cursor: a cross hair with an open centre, black edged in white; the hot spot is its
// centre (15, 15).
int PickCursorPixel(int x, int y) {
  const int dx = x - 15, dy = y - 15;
  // Each arm covers distances 3 to 11 from the centre: on row 15, x runs from 4 to 12 and from 18
  // to 26.
  const bool onX = dy == 0 && dx >= -11 && dx <= 11 && (dx < -2 || dx > 2);
  const bool onY = dx == 0 && dy >= -11 && dy <= 11 && (dy < -2 || dy > 2);
  if (onX || onY) return 0;  // black
  // This band is one pixel larger than the arm on every side. Black pixels have already returned,
  // so only the rim turns white.
  const bool nearX = dy >= -1 && dy <= 1 && dx >= -12 && dx <= 12 && (dx < -1 || dx > 1);
  const bool nearY = dx >= -1 && dx <= 1 && dy >= -12 && dy <= 12 && (dy < -1 || dy > 1);
  if (nearX || nearY) return 1;  // white edge
  return kv::res::kIconClear;
}

}  // namespace

KV_RESOURCES(fxtint) {
  kv::filters::AddPlugInResources(b, "Color...");
  kv::filters::AddAboutBox(b, "About Change Color", "Change Color- Version 1.0");
  kv::res::AddCursor(b, IDC_PICKCURSOR, 15, 15, kv::res::IconImage(32, 32, 1, {0x000000, 0xFFFFFF}, PickCursorPixel));
  kv::res::Dialog d = kv::filters::SettingsDialogTemplate("Effect Settings - Change Color", IDC_PREVIEW);
  d.PushButton("Pick Color", IDC_PICKCOLOR, 200, 62, 48, 14);
  d.LText("Original Color:", -1, 12, 130, 60, 8);
  d.LText("New Color:", -1, 12, 160, 60, 8);
  // Each new-colour list stands under its swatch, with x at 76, 134 and 192; both sets of ids must
  // be consecutive.
  for (int i = 0; i < 3; ++i) {
    d.Control("BUTTON", "", IDC_SWATCH1 + i, 76 + i * 58, 128, 50, 14,
              WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP);
    d.Control("COMBOBOX", "", IDC_NEWCOLOR1 + i, 76 + i * 58, 158, 50, 120,
              WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP);
  }
  kv::res::AddDialog(b, IDD_CHANGECOLOR, d);
}
