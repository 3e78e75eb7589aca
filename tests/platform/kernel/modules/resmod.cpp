// A test module with resources, a start-up and an exit.
#include <string>

#include "platform/kernel/kernel.h"

namespace {
int libMainCalls = 0;
HINSTANCE libMainInstance = nullptr;
}  // namespace

KVAPI int LibMain(HINSTANCE inst, WORD, WORD, LPSTR) {
  ++libMainCalls;
  libMainInstance = inst;
  return 1;
}

KVAPI int WEP(int param) {
  OutputDebugString(("resmod WEP " + std::to_string(param) + "\n").c_str());
  return 1;
}

KVAPI int ResModLibMainCalls() { return libMainCalls; }
KVAPI HINSTANCE ResModLibMainInstance() { return libMainInstance; }

// An exported entry: the module is current while it runs.
KVAPI HINSTANCE ResModCurrentInstance() {
  KV_MODULE_ENTRY();
  return kv::CurrentModule()->instance;
}

// The module's own state, whatever is current.
KVAPI HINSTANCE ResModOwnInstance() { return KV_THIS_MODULE()->instance; }

// Loads one of its own strings through the current module (as shared class-library code would).
KVAPI int ResModLoadOwnString(UINT id, char* buf, int size) {
  KV_MODULE_ENTRY();
  return LoadString(kv::CurrentModule()->instance, id, buf, size);
}
