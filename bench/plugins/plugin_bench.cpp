// A whole process: starts the engine for a window, lists the program directory's filter
// plug-ins, opens a clip, runs the negative filter over all of its video and saves the clip
// through CMClip::Save (temporary file, flushed, renamed over the target).
// Usage: plugin_bench in.avi out.avi
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/CMClip.h"
#include "engine/CMEngine.h"
#include "engine/CMVideoStream.h"
#include "platform/kernel/module.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"

namespace {

// Phase times on stderr, so that run.sh's totals can be broken down.
void Phase(const char* name) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last = Clock::now();
  const Clock::time_point now = Clock::now();
  std::fprintf(stderr, "%-8s %7.3f s\n", name, std::chrono::duration<double>(now - last).count());
  last = now;
}

UINT FindPlugIn(const char* name) {
  HMENU menu = CreatePopupMenu();
  UINT id = 0;
  if (CMVideoStream::GetPlugInMenu(menu) == CLIPERR_OK) {
    for (int i = 0; i < GetMenuItemCount(menu) && !id; ++i) {
      char text[128] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (std::strcmp(text, name) == 0) id = GetMenuItemID(menu, i);
    }
  }
  DestroyMenu(menu);
  return id;
}

int Run(const char* in, const char* out) {
  int result = 0;
  Phase("start");
  auto clip = std::make_unique<CMClip>(in, &result);
  if (result != CLIPERR_OK) {
    std::fprintf(stderr, "cannot open %s: %d\n", in, result);
    return 1;
  }
  CMStream* stream = nullptr;
  if (clip->GetStream(&stream, streamtypeVIDEO, 0) != CLIPERR_OK) {
    std::fprintf(stderr, "no video stream\n");
    return 1;
  }
  if (!CMVideoStream::ScanPlugIns(kv::ProgramDirectory().c_str())) {
    std::fprintf(stderr, "no filter plug-ins\n");
    return 1;
  }
  const UINT negative = FindPlugIn("Negative");
  if (!negative) {
    std::fprintf(stderr, "no Negative plug-in\n");
    return 1;
  }
  Phase("open");
  if ((result = static_cast<CMVideoStream*>(stream)->ApplyPlugIn(negative, 0)) != CLIPERR_OK) {
    std::fprintf(stderr, "negative failed: %d\n", result);
    return 1;
  }
  Phase("filter");
  if ((result = clip->Save(out, nullptr)) != CLIPERR_OK) {
    std::fprintf(stderr, "save failed: %d\n", result);
    return 1;
  }
  Phase("save");
  clip.reset();
  Phase("close");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s in.avi out.avi\n", argv[0]);
    return 2;
  }
  HWND hwnd = CreateWindow("static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd || theEngine.Init(nullptr, hwnd) != CLIPERR_OK) {
    std::fprintf(stderr, "the engine does not start\n");
    return 1;
  }
  const int status = Run(argv[1], argv[2]);
  theEngine.Exit();
  Phase("exit");
  DestroyWindow(hwnd);
  return status;
}
