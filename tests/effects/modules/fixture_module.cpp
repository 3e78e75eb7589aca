// Effect modules for tests, one source for every variant (chosen by compile definitions):
//   FIXTURE_NO_INIT     no INIT and no QUIT
//   FIXTURE_NO_GETINFO  no GETINFO
//   FIXTURE_GETINFO_FAILS  GETINFO returns 5
//   FIXTURE_NO_RUN      no PREPARE and no START
//   FIXTURE_LOAD_FAILS  LibMain refuses the load
// Every entry tells the test program what it was called with through KvFixtureLog, and PREPARE
// and START answer what KvFixtureAnswer says; both are the test program's, when it has them.
#include <cstdio>
#include <cstring>
#include <string>

#include "effects/common/effectinfo.h"

extern "C" __attribute__((weak)) void KvFixtureLog(const char* event);
extern "C" __attribute__((weak)) LONG KvFixtureAnswer(const char* entry);

namespace {

std::string fileName = "?";

void log(const std::string& event) {
  if (KvFixtureLog) KvFixtureLog((FIXTURE_NAME " " + event).c_str());
}

#ifndef FIXTURE_NO_RUN
LONG answer(const char* entry) { return KvFixtureAnswer ? KvFixtureAnswer(entry) : 0; }
#endif

}  // namespace

KVAPI int LibMain(HINSTANCE, WORD, WORD, LPSTR) {
  log("LibMain");
#ifdef FIXTURE_LOAD_FAILS
  return 0;
#else
  return 1;
#endif
}

KVAPI int WEP(int) {
  log("WEP");
  return 1;
}

#ifndef FIXTURE_NO_INIT
KVAPI LONG INIT() {
  log("INIT");
  return 0;
}

KVAPI LONG QUIT() {
  log("QUIT");
  return 0;
}
#endif

#ifndef FIXTURE_NO_GETINFO
KVAPI LONG GETINFO(LPEFFECTINFO info) {
  // The host has written the file name already: it becomes the menu text.
  log(std::string("GETINFO ") + info->szFile);
  std::snprintf(info->szName, sizeof info->szName, "%s", info->szFile);
  std::strcpy(info->szDescription, "A module for tests.");
  info->fNeedsSelection = 1;
  info->fNeedsNoSelection = 0;
  info->fNeedsClipboard = 0;
  info->fMonoOnly = 0;
  info->fStereoOnly = 1;
#ifdef FIXTURE_GETINFO_FAILS
  return 5;
#else
  return 0;
#endif
}
#endif

#ifndef FIXTURE_NO_RUN
KVAPI LONG PREPARE(PAVISTREAM stream, LONG lStart, LONG lLength, LONG* lpcbBuffer, HWND hwndOwner) {
  char text[160];
  std::snprintf(text, sizeof text, "PREPARE %p %d %d %d %u", static_cast<void*>(stream), lStart, lLength, *lpcbBuffer,
                HandleToWord(hwndOwner));
  log(text);
  *lpcbBuffer = 4096;
  return answer("PREPARE");
}

KVAPI LONG START(PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer, DWORD dwNotify,
                 WPARAM wParam) {
  char text[200];
  std::snprintf(text, sizeof text, "START %p %d %d %p %d %08x %lx", static_cast<void*>(stream), lStart, lLength,
                lpBuffer, cbBuffer, dwNotify, static_cast<unsigned long>(wParam));
  log(text);
  return answer("START");
}
#endif
