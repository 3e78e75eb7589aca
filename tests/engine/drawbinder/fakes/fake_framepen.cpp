// A FRAMEPEN that records its calls. Built whole, and as a partial library (FAKE_PARTIAL) that
// exports only INIT, QUIT and CONVERTDIB.
#include "drawing/frames/framepen.h"
#include "tests/engine/drawbinder/fakes/fake_log.h"

namespace {
// Stays null until FakeControl runs, and Record then drops the line, so a case that passes a null
// log still gets its answers.
fakepen::Log* gLog = nullptr;
uintptr_t gHandle = 0;
DWORD gResult = 0;
void Record(const std::string& s) {
  if (gLog) gLog->push_back("FRAMEPEN " + s);
}
}  // namespace

KVAPI void FakeControl(fakepen::Log* log, uintptr_t handle, DWORD result) {
  gLog = log;
  gHandle = handle;
  gResult = result;
}

KVAPI int WEP(int) {
  Record("WEP");
  return 1;
}

// INIT and QUIT answer DRAWERR_OK whatever result FakeControl was given, so a test's result of 5
// shows up in the other entries and not in start and end.
KVAPI DRAWERR INIT(void) {
  Record("INIT");
  return DRAWERR_OK;
}

KVAPI DRAWERR QUIT(void) {
  Record("QUIT");
  return DRAWERR_OK;
}

// Lies outside the FAKE_PARTIAL guard, so ConvertDIB still answers 5 with the partial library. The
// pointers are logged as numbers and not read, so null is fine.
KVAPI DRAWERR CONVERTDIB(LPBITMAPINFOHEADER lpbiDst, LPVOID lpDstBits, LPBITMAPINFOHEADER lpbiSrc, LPVOID lpSrcBits) {
  Record("CONVERTDIB " + fakepen::Value(lpbiDst) + " " + fakepen::Value(lpDstBits) + " " + fakepen::Value(lpbiSrc) +
         " " + fakepen::Value(lpSrcBits));
  return gResult;
}

#ifndef FAKE_PARTIAL
KVAPI DWORD GETCAPS(void) {
  Record("GETCAPS");
  return 1;
}

// Gives back the handle set through FakeControl; 0 becomes a null handle, which the binder must
// turn into DRAWERR_FAILED.
KVAPI HDRAWDIB BEGINDRAW(void) {
  Record("BEGINDRAW");
  return reinterpret_cast<HDRAWDIB>(gHandle);
}

KVAPI DRAWERR ENDDRAW(HDRAWDIB hdd) {
  Record("ENDDRAW " + fakepen::Value(hdd));
  return gResult;
}

// The source rectangle is logged by its values, so the one the binder fills in for a null source
// shows, as (0,0,16,8) for a 16 by 8 image.
KVAPI DRAWERR DRAWDIB(HDC hdc, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, HDRAWDIB hdd, LPVOID lpBits, LPRECT lprcSrc) {
  Record("DRAWDIB " + fakepen::Value(hdc) + " " + fakepen::Rect(lprcDst) + " " + fakepen::Value(lpbi) + " " +
         fakepen::Value(hdd) + " " + fakepen::Value(lpBits) + " " + fakepen::Rect(lprcSrc));
  return gResult;
}

KVAPI DRAWERR SETPALETTE(HDRAWDIB hdd, HPALETTE hpal) {
  Record("SETPALETTE " + fakepen::Value(hdd) + " " + fakepen::Value(hpal));
  return gResult;
}

KVAPI HPALETTE GETPALETTE(HDRAWDIB hdd) {
  Record("GETPALETTE " + fakepen::Value(hdd));
  return reinterpret_cast<HPALETTE>(gHandle);
}

KVAPI DRAWERR DECOMPRESSDIB(WORD, WORD, WORD, WORD, WORD, WORD, WORD, WORD) {
  Record("DECOMPRESSDIB");
  return DRAWERR_UNSUPPORTED;
}

KVAPI DRAWERR COMPRESSDIB(WORD, WORD, WORD, WORD, WORD, WORD, WORD, WORD) {
  Record("COMPRESSDIB");
  return DRAWERR_UNSUPPORTED;
}
#endif
