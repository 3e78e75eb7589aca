// A test module whose start-up fails.
#include "platform/kernel/kernel.h"

KVAPI int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 0; }
KVAPI int WEP(int) {
  OutputDebugString("failmod WEP\n");
  return 1;
}
