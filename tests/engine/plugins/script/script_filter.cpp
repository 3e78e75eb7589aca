// A filter plug-in for the engine's tests. Every call goes to the test program's
// KvEngineFilterScript when the program has one; without it the plug-in cancels at its first
// call, as a user who closes its dialog with Cancel.
#include <cstdint>

#include "filterhost/PIFilter.h"

extern "C" __attribute__((weak)) int16_t KvEngineFilterScript(int16_t selector, FilterRecord* record, intptr_t* data,
                                                              int16_t* result);

KVAPI int16_t ENTRYPOINT1(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result) {
  if (KvEngineFilterScript) return KvEngineFilterScript(selector, record, data, result);
  *result = 1;
  return 1;
}
