// The library's start-up and exit: LibMain registers the class "KorvelSlider" (a failed
// registration fails the library's load), WEP removes it.
#include "platform/kernel/misc.h"
#include "slider/glidebar.h"
#include "slider/slider_internal.h"

namespace glidebar {
namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE Instance() { return g_instance; }
void SetInstance(HINSTANCE hinst) { g_instance = hinst; }

ATOM RegisterSliderClass(HINSTANCE hinst) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = SLIDERWNDFN;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = SLDW_EXTRA;
  wc.hInstance = hinst;
  wc.hIcon = nullptr;
  wc.hCursor = LoadCursor(hinst, "HAND");
  wc.hbrBackground = nullptr;  // the control paints its whole client area
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = SLIDER_CLASS;
  return RegisterClass(&wc);
}

}  // namespace glidebar

int LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine) {
  glidebar::SetInstance(hInstance);
  if (cbHeapSize != 0) UnlockData(0);
  return glidebar::RegisterSliderClass(hInstance);
}

int WEP(int nExitCode) {
  UnregisterClass(SLIDER_CLASS, glidebar::Instance());
  return 1;
}
