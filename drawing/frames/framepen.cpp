// The exports of FRAMEPEN. The library keeps no state between calls.
#include "drawing/frames/framepen.h"

#include "drawing/frames/ConvertDib.h"

KVAPI DRAWERR INIT(void) { return DRAWERR_OK; }

// There is nothing to release, so INIT and QUIT may be called in any order and number.
KVAPI DRAWERR QUIT(void) { return DRAWERR_OK; }

KVAPI DWORD GETCAPS(void) { return 1; }

// The handle belongs to the caller, who gives it back through ENDDRAW.
KVAPI HDRAWDIB BEGINDRAW(void) { return DrawDibOpen(); }

KVAPI DRAWERR ENDDRAW(HDRAWDIB hdd) { return DrawDibClose(hdd) ? DRAWERR_OK : DRAWERR_FAILED; }

KVAPI DRAWERR DRAWDIB(HDC hdc, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, HDRAWDIB hdd, LPVOID lpBits, LPRECT lprcSrc) {
  if (!lprcDst || !lprcSrc) return DRAWERR_OK;  // nothing to draw
  // The rectangles become a corner and an extent: left 10 and right 330 give a width of 320.
  // DrawDibDraw's result is not passed on, so DRAWERR_OK does not tell that pixels were drawn.
  DrawDibDraw(hdd, hdc, lprcDst->left, lprcDst->top, lprcDst->right - lprcDst->left, lprcDst->bottom - lprcDst->top,
              lpbi, lpBits, lprcSrc->left, lprcSrc->top, lprcSrc->right - lprcSrc->left, lprcSrc->bottom - lprcSrc->top,
              0);
  return DRAWERR_OK;
}

KVAPI DRAWERR SETPALETTE(HDRAWDIB hdd, HPALETTE hpal) {
  return DrawDibSetPalette(hdd, hpal) ? DRAWERR_OK : DRAWERR_FAILED;
}

KVAPI HPALETTE GETPALETTE(HDRAWDIB hdd) { return DrawDibGetPalette(hdd); }

KVAPI DRAWERR DECOMPRESSDIB(WORD, WORD, WORD, WORD, WORD, WORD, WORD, WORD) { return DRAWERR_UNSUPPORTED; }

KVAPI DRAWERR COMPRESSDIB(WORD, WORD, WORD, WORD, WORD, WORD, WORD, WORD) { return DRAWERR_UNSUPPORTED; }

// The source header and pixels are only read; the destination header changes only in a size query.
KVAPI DRAWERR CONVERTDIB(LPBITMAPINFOHEADER lpbiDst, LPVOID lpDstBits, LPBITMAPINFOHEADER lpbiSrc, LPVOID lpSrcBits) {
  return framepen::ConvertDib(lpbiDst, lpDstBits, lpbiSrc, lpSrcBits);
}
