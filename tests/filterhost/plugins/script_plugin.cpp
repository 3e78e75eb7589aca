// A filter plug-in for tests whose ENTRYPOINT1 hands every call to the test program's
// KvFilterScript, which plays the plug-in (well- or misbehaving). Variants, by compile definition:
//   FIXTURE_NAME      the file name the script is told
//   FIXTURE_NO_ENTRY  no ENTRYPOINT1 at all
// The script's answer 98 makes the plug-in throw a class-library exception, 99 an exception of a
// type of its own, from inside the call.
#include <cstdint>

#include "filterhost/PIFilter.h"
#include "platform/mfc/afx.h"

extern "C" __attribute__((weak)) int16_t KvFilterScript(const char* plugin, int16_t selector, FilterRecord* record,
                                                        intptr_t* data, int16_t* result);

namespace {

struct PlugInFault {
  int code;
  ~PlugInFault() { code = 0; }
};

}  // namespace

#ifndef FIXTURE_NO_ENTRY
KVAPI int16_t ENTRYPOINT1(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result) {
  if (!KvFilterScript) {
    *result = 1;
    return 1;
  }
  const int16_t answer = KvFilterScript(FIXTURE_NAME, selector, record, data, result);
  if (answer == 98) throw new CException;
  if (answer == 99) throw PlugInFault{99};
  return answer;
}
#endif

// Something to export besides, so that a plug-in without the entry is still a plug-in-like file.
KVAPI int FixtureVersion() { return 1; }
