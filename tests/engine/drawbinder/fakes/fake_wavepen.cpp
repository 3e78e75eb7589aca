// A WAVEPEN that records its calls. Built whole, and as a partial library (FAKE_PARTIAL) that
// exports only INIT and DRAW.
#include "drawing/waveform/wavepen.h"
#include "tests/engine/drawbinder/fakes/fake_log.h"

namespace {
// Each fake has its own copy of this state, so FakeControl must be called in both; given the same
// log, they show the order of calls across the two libraries.
fakepen::Log* gLog = nullptr;
DWORD gResult = 0;
void Record(const std::string& s) {
  if (gLog) gLog->push_back("WAVEPEN " + s);
}
// The three flags are joined without spaces: TRUE, FALSE, TRUE ends the line as "101".
std::string Args(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                 BOOL fMerge) {
  return fakepen::Value(hdc) + " " + fakepen::Rect(lprc) + " " + fakepen::Value(pavi) + " " + std::to_string(lStart) +
         " " + std::to_string(lCount) + " " + std::to_string(fLeft) + std::to_string(fRight) + std::to_string(fMerge);
}
}  // namespace

// The handle is ignored because no entry here returns one; the parameter stays so that the
// function fits LPFNFAKECONTROL, through which the test calls both fakes.
KVAPI void FakeControl(fakepen::Log* log, uintptr_t, DWORD result) {
  gLog = log;
  gResult = result;
}

KVAPI int WEP(int) {
  Record("WEP");
  return 1;
}

KVAPI DRAWERR INIT(void) {
  Record("INIT");
  return DRAWERR_OK;
}

KVAPI DRAWERR DRAW(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                   BOOL fMerge) {
  Record("DRAW " + Args(hdc, lprc, pavi, lStart, lCount, fLeft, fRight, fMerge));
  return gResult;
}

#ifndef FAKE_PARTIAL
// Inside the guard, unlike in the FRAMEPEN fake, so the partial library has an INIT without a
// QUIT.
KVAPI DRAWERR QUIT(void) {
  Record("QUIT");
  return DRAWERR_OK;
}

KVAPI DWORD GETCAPS(void) {
  Record("GETCAPS");
  return 1;
}

KVAPI DRAWERR QUICKDRAW(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                        BOOL fMerge) {
  Record("QUICKDRAW " + Args(hdc, lprc, pavi, lStart, lCount, fLeft, fRight, fMerge));
  return gResult;
}
#endif
