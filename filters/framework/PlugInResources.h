// The resources of a filter library, for its res/ table:
//   "_8BFM" 1  the word 3 and the menu name (what discovery reads)
//   "PIMI" 1   32 bytes: the word 3, the category "Effect" and fixed bytes
//   icon 101   shown in the About box and the settings dialogs
//   dialog 102 the About box: the icon, one line of text and OK
#pragma once

#include "platform/kernel/resbuild.h"
#include "platform/user/resdialog.h"
#include "platform/user/resicon.h"

namespace kv::filters {

inline void AddPlugInResources(kv::res::Builder& b, const char* menuName) {
  b.Add("_8BFM", 1, kv::res::Bytes().U16(3).Str(menuName).Take());
  kv::res::Bytes pimi;
  pimi.U16(3).Str("Effect");
  for (uint8_t v : {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x09, 0x00, 0x20, 0x20, 0x20, 0x20})
    pimi.U8(v);
  while (pimi.Size() < 32) pimi.U8(0);
  b.Add("PIMI", 1, pimi.Take());
}

// The icon: a 32 x 32 16-colour image, a black frame around a white and blue check.
inline std::vector<uint8_t> FilterIcon() {
  const std::vector<uint32_t> palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return kv::res::IconImage(32, 32, 4, palette, [](int x, int y) {
    if (x < 2 || x > 29 || y < 2 || y > 29) return 0;
    return ((x / 4 + y / 4) & 1) ? 15 : 12;
  });
}

inline void AddAboutBox(kv::res::Builder& b, const char* caption, const char* text) {
  kv::res::AddIcon(b, 101, FilterIcon());
  kv::res::Dialog d(0, 0, 160, 56, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  d.Caption(caption).Font(8, "MS Sans Serif");
  d.Icon(101, -1, 10, 10);
  d.LText(text, -1, 40, 14, 112, 8);
  d.DefPushButton("OK", IDOK, 55, 34, 50, 14);
  kv::res::AddDialog(b, 102, d);
}

}  // namespace kv::filters
