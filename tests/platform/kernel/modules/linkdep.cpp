// A test module that others link at build time: it registers itself when loaded.
#include <string>

#include "platform/kernel/kernel.h"

#ifndef LINKDEP_NAME
#define LINKDEP_NAME "linkdep"
#endif

KVAPI int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  OutputDebugString(LINKDEP_NAME " LibMain\n");
  return 1;
}
KVAPI int WEP(int param) {
  OutputDebugString(param == WEP_FREE_DLL ? LINKDEP_NAME " WEP free\n" : LINKDEP_NAME " WEP exit\n");
  return 1;
}
KVAPI int LinkDepAnswer() { return 42; }

KV_LINKED_MODULE()
