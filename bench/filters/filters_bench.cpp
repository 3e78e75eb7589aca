// Runs one filter plug-in over every 24-bit BMP file of a folder as the still-image view does, and
// writes each result into another folder:
//   filters_bench "Negative" IN_DIR OUT_DIR
// The plug-in is found by its menu name among those beside ZUNOT and run by its menu id. Each
// file is loaded into a packed DIB, filtered in place and saved. (The program exchanges red and
// blue around a run so that plug-ins see red, green, blue; these four filters treat the channels
// alike, so the bench leaves the bytes as they are, as ImageMagick does.)
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/memory.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "filters_bench: %s\n", what.c_str());
  return 1;
}

std::vector<std::string> bmpFiles(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The packed DIB of a BMP file (its bytes after the file header), in a moveable block.
HGLOBAL load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff length = in.tellg();
  if (length <= static_cast<std::streamoff>(sizeof(BITMAPFILEHEADER))) return nullptr;
  BITMAPFILEHEADER fh{};
  in.seekg(0);
  in.read(reinterpret_cast<char*>(&fh), sizeof fh);
  if (fh.bfType != 0x4D42) return nullptr;
  const auto size = static_cast<size_t>(length) - sizeof fh;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!dib) return nullptr;
  in.read(static_cast<char*>(GlobalLock(dib)), static_cast<std::streamsize>(size));
  GlobalUnlock(dib);
  if (!in) {
    GlobalFree(dib);
    return nullptr;
  }
  return dib;
}

bool save(const std::string& path, HGLOBAL dib) {
  const DWORD size = GlobalSize(dib);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = static_cast<DWORD>(sizeof fh + size);
  fh.bfOffBits = static_cast<DWORD>(sizeof fh + header->biSize + header->biClrUsed * sizeof(RGBQUAD));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
  out.write(reinterpret_cast<const char*>(header), size);
  GlobalUnlock(dib);
  return static_cast<bool>(out);
}

// The menu id of the plug-in with that menu name, or 0.
UINT menuIdOf(LPMPITOOL tool, const std::string& name) {
  HMENU menu = CreatePopupMenu();
  ZUNOTOOL_GETPLUGINMENUITEM(tool, menu);
  UINT id = 0;
  for (int i = 0; i < GetMenuItemCount(menu) && !id; ++i) {
    char text[128];
    GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
    if (name == text) id = GetMenuItemID(menu, i);
  }
  DestroyMenu(menu);
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: filters_bench MENU-NAME IN_DIR OUT_DIR");
  const std::string inDir = argv[2], outDir = argv[3];
  HWND window =
      CreateWindow("static", "filters_bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  LPMPITOOL tool = ZUNOTOOL_NEW(window);
  if (!tool) return fail("no tool");
  ZUNOTOOL_SCANPLUGIN(tool, nullptr, nullptr, nullptr);
  const UINT id = menuIdOf(tool, argv[1]);
  if (!id) return fail(std::string("no plug-in named ") + argv[1]);

  int done = 0;
  for (const std::string& name : bmpFiles(inDir)) {
    HGLOBAL dib = load(inDir + "/" + name);
    if (!dib) return fail("cannot read " + name);
    if (!ZUNOTOOL_SETIMAGE(tool, dib)) return fail("not a 24-bit image: " + name);
    if (ZUNOTOOL_ONPLUGIN(tool, id, FALSE) != ZUNOT_RUN_DONE) return fail("the filter failed on " + name);
    if (!save(outDir + "/" + name, dib)) return fail("cannot write " + name);
    GlobalFree(dib);
    ++done;
  }
  ZUNOTOOL_DELETE(tool);
  DestroyWindow(window);
  std::printf("%d files\n", done);
  return 0;
}
