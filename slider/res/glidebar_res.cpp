// GLIDEBAR's resources: the hand cursor of the slider class and the style dialog.
#include <array>

#include "platform/kernel/resbuild.h"
#include "platform/user/resdialog.h"

namespace {

// '#' black, '.' white, ' ' transparent; the hotspot is the tip of the finger.
constexpr std::array<const char*, 22> kHand = {
    "     ##         ", "    #..#        ", "    #..#        ", "    #..#        ", "    #..###      ",
    "    #..#..###   ", "    #..#..#..## ", " ## #..#..#..#.#", "#..##........#.#", "#...#..........#",
    " #..#..........#", "  #............#", "  #............#", "   #...........#", "   #..........# ",
    "    #.........# ", "    #.........# ", "     #.......#  ", "     #.......#  ", "     #########  ",
    "                ", "                "};

// A 32 x 32 monochrome cursor: hotspot, BITMAPINFOHEADER (height doubled for the two masks),
// black and white, the XOR mask, the AND mask, rows bottom-up.
std::vector<uint8_t> HandCursor() {
  kv::res::Bytes b;
  b.U16(5).U16(0);
  b.U32(40).I32(32).I32(64).U16(1).U16(1).U32(0).U32(32 * 4 * 2).I32(0).I32(0).U32(2).U32(0);
  b.U32(0x000000).U32(0xFFFFFF);
  for (int mask = 0; mask < 2; ++mask) {
    for (int y = 31; y >= 0; --y) {
      uint32_t bits = 0;
      for (int x = 0; x < 32; ++x) {
        char c = (y < (int)kHand.size() && x < 16) ? kHand[(size_t)y][x] : ' ';
        bool set = mask == 0 ? c == '.' : c == ' ';  // XOR: white; AND: transparent
        if (set) bits |= 0x80000000u >> x;
      }
      b.U8((uint8_t)(bits >> 24)).U8((uint8_t)(bits >> 16)).U8((uint8_t)(bits >> 8)).U8((uint8_t)bits);
    }
  }
  return b.Take();
}

}  // namespace

KV_RESOURCES(glidebar) {
  b.Add(RT_CURSOR, "HAND", HandCursor());
  kv::res::Dialog style(0, 0, 156, 52, WS_POPUP | WS_CAPTION);
  style.Caption("Slider Button Style...");
  style.LText("&ID Value:", -1, 4, 4, 32, 12);
  style.EditText(100, 36, 4, 116, 12);
  style.AutoCheckBox("&Horizontal", 201, 4, 20, 44, 12);
  style.AutoCheckBox("&Stereo", 202, 54, 20, 38, 12);
  style.DefPushButton("&Ok", IDOK, 36, 36, 32, 12);
  style.PushButton("&Cancel", IDCANCEL, 88, 36, 32, 12);
  kv::res::AddDialog(b, "STYLEDLG", style);
}
