#include "streamhelp/sndweave.h"

#include "platform/kernel/module.h"

// Linked at build time by the program and by every effect module: the library registers itself
// with the kernel when the process loads it, and so gets its handle, its resources and its
// start-up.
KV_LINKED_MODULE()

namespace {
HINSTANCE instanceHandle = nullptr;
}

int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  instanceHandle = instance;
  return 1;
}

int _WEP(int) { return 1; }

// The kernel runs a module's start-up and exit under the platform's names.
KVAPI int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
  return LIBMAIN(instance, dataSegment, heapSize, commandLine);
}
KVAPI int WEP(int parameter) { return _WEP(parameter); }

namespace kv::sndweave {

HINSTANCE Instance() { return instanceHandle; }

}  // namespace kv::sndweave
