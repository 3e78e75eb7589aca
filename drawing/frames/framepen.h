// FRAMEPEN ("FRAMEPEN.DLL", framepen.so): draws DIBs through DrawDib and converts the pixels of
// DIBs between 8-bit (palette), 16-bit (5-5-5) and 24-bit formats. The entries as the drawing binder
// finds them by name.
#pragma once

#include "drawing/drawerr.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dib.h"
#include "platform/vfw/drawdib.h"

typedef DRAWERR (*LPFNFRAMEPENINIT)(void);        // 0
typedef DRAWERR (*LPFNFRAMEPENQUIT)(void);        // 0
typedef DWORD (*LPFNFRAMEPENGETCAPS)(void);       // 1
typedef HDRAWDIB (*LPFNFRAMEPENBEGINDRAW)(void);  // 0 when DrawDibOpen fails
typedef DRAWERR (*LPFNFRAMEPENENDDRAW)(HDRAWDIB hdd);
// One DrawDibDraw of the source rectangle into the destination rectangle, flags 0; always 0.
typedef DRAWERR (*LPFNFRAMEPENDRAWDIB)(HDC hdc, LPRECT lprcDst, LPBITMAPINFOHEADER lpbi, HDRAWDIB hdd, LPVOID lpBits,
                                       LPRECT lprcSrc);
typedef DRAWERR (*LPFNFRAMEPENSETPALETTE)(HDRAWDIB hdd, HPALETTE hpal);
typedef HPALETTE (*LPFNFRAMEPENGETPALETTE)(HDRAWDIB hdd);  // 0 when there is none
// DECOMPRESSDIB and COMPRESSDIB: eight argument words, ignored; always DRAWERR_UNSUPPORTED.
typedef DRAWERR (*LPFNFRAMEPENCODEC)(WORD, WORD, WORD, WORD, WORD, WORD, WORD, WORD);
// Converts the source pixels into the destination's format (same size; 8, 16 or 24 bits). Null
// destination bits: sets the destination's biSizeImage and converts nothing.
typedef DRAWERR (*LPFNFRAMEPENCONVERTDIB)(LPBITMAPINFOHEADER lpbiDst, LPVOID lpDstBits, LPBITMAPINFOHEADER lpbiSrc,
                                          LPVOID lpSrcBits);

#define FRAMEPEN_INIT "INIT"
#define FRAMEPEN_QUIT "QUIT"
#define FRAMEPEN_GETCAPS "GETCAPS"
#define FRAMEPEN_BEGINDRAW "BEGINDRAW"
#define FRAMEPEN_ENDDRAW "ENDDRAW"
#define FRAMEPEN_DRAWDIB "DRAWDIB"
#define FRAMEPEN_SETPALETTE "SETPALETTE"
#define FRAMEPEN_GETPALETTE "GETPALETTE"
#define FRAMEPEN_DECOMPRESSDIB "DECOMPRESSDIB"
#define FRAMEPEN_COMPRESSDIB "COMPRESSDIB"
#define FRAMEPEN_CONVERTDIB "CONVERTDIB"
