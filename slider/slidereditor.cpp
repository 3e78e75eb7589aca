// The dialog editor's entries: SLIDERINFO (the class and its one type) and SLIDERFLAGS (the style
// flags as resource script text), with the CTLINFO helpers.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/memory.h"
#include "slider/glidebar.h"
#include "slider/slider_editor.h"

namespace {

void CopyField(char* field, size_t size, LPCSTR text) {
  memset(field, 0, size);
  if (text) strncpy(field, text, size - 1);
}

}  // namespace

HGLOBAL SLIDERINFOALLOC(WORD wVersion, LPCSTR lpszClass, LPCSTR lpszTitle) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(CTLINFO));
  if (!h) return nullptr;
  auto* info = static_cast<LPCTLINFO>(GlobalLock(h));
  if (!info) {
    GlobalFree(h);
    return nullptr;
  }
  info->wVersion = wVersion;
  info->wCtlTypes = 0;
  CopyField(info->szClass, sizeof info->szClass, lpszClass);
  CopyField(info->szTitle, sizeof info->szTitle, lpszTitle);
  GlobalUnlock(h);
  return h;
}

BOOL SLIDERINFOADDTYPE(HGLOBAL hCtlInfo, WORD wType, WORD wWidth, WORD wHeight, DWORD dwStyle, LPCSTR lpszDescr) {
  auto* info = static_cast<LPCTLINFO>(GlobalLock(hCtlInfo));
  if (!info) return FALSE;
  BOOL added = FALSE;
  if (info->wCtlTypes < CTLTYPES) {
    CTLTYPE& t = info->Type[info->wCtlTypes++];
    t.wType = wType;
    t.wWidth = wWidth;
    t.wHeight = wHeight;
    t.dwStyle = dwStyle;
    CopyField(t.szDescr, sizeof t.szDescr, lpszDescr);
    added = TRUE;
  }
  GlobalUnlock(hCtlInfo);
  return added;
}

HGLOBAL SLIDERINFO(void) {
  HGLOBAL h = SLIDERINFOALLOC(0x0100, SLIDER_CLASS, SLIDER_CLASS);
  if (!h) return nullptr;
  SLIDERINFOADDTYPE(h, 0, 12, 40, WS_CHILD, SLIDER_CLASS);
  return h;
}

WORD SLIDERFLAGS(DWORD dwStyle, LPSTR lpszBuffer, WORD wBufferSize) {
  // Built here and copied within the caller's size: the longest text needs 33 bytes on the way.
  std::string text;
  if (dwStyle & SLDS_HORIZONTAL) text += "SLDS_HORIZONTAL | ";
  if (dwStyle & SLDS_STEREO) text += "SLDS_STEREO | ";
  if (!text.empty()) text.resize(text.size() - 3);
  if (!lpszBuffer || wBufferSize == 0) return 0;
  size_t n = std::min<size_t>(text.size(), wBufferSize - 1u);
  memcpy(lpszBuffer, text.data(), n);
  lpszBuffer[n] = 0;
  return (WORD)n;
}
