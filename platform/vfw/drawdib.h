// DrawDib: draws DIBs (uncompressed, or compressed frames decoded through the codec layer) into a
// device context, stretching them and, on the 8-bit palette device, mapping them onto a palette.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/windef.h"

DECLARE_HANDLE(HDRAWDIB);

// DrawDibDraw and DrawDibBegin flags.
#define DDF_SAME_HDC 0x0004       // the DC is the one of the last call (a hint)
#define DDF_SAME_DRAW 0x0008      // format and sizes are those of the last call (a hint)
#define DDF_DONTDRAW 0x0010       // decode the frame but draw nothing
#define DDF_BACKGROUNDPAL 0x0200  // realise the palette in the background
#define DDF_NOTKEYFRAME 0x0400    // a compressed frame that depends on the one before

// A new drawing handle, or NULL when none is free.
KVAPI HDRAWDIB DrawDibOpen(void);
// Frees the handle and everything it holds (not a palette given to DrawDibSetPalette).
KVAPI BOOL DrawDibClose(HDRAWDIB hdd);
// Prepares drawing of one format: checks it, opens its decompressor and, for a DC of the palette
// device, makes the handle's own palette when none is set. FALSE for a format it cannot draw.
KVAPI BOOL DrawDibBegin(HDRAWDIB hdd, HDC hdc, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi, int dxSrc, int dySrc,
                        UINT wFlags);
// Forgets the prepared format, its decompressor and the handle's own palette.
KVAPI BOOL DrawDibEnd(HDRAWDIB hdd);
// Draws the source rectangle of a DIB (origin at the top-left pixel of the image; -1 sizes: the
// whole image) into the destination rectangle (-1 sizes: the source's size). lpBits NULL: the
// pixels follow the header and its colour table. Compressed frames (biSizeImage bytes at lpBits)
// are decoded first; a format unlike the prepared one is prepared at once.
KVAPI BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                       LPVOID lpBits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT wFlags);
// Selects the handle's palette into the DC and realises it; the number of system palette entries
// that changed (0 off the palette device or without a palette).
KVAPI UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL fBackground);
// The palette to draw with from now on (the caller's; NULL goes back to the handle's own).
KVAPI BOOL DrawDibSetPalette(HDRAWDIB hdd, HPALETTE hpal);
// The palette given to DrawDibSetPalette, else the handle's own palette, else NULL.
KVAPI HPALETTE DrawDibGetPalette(HDRAWDIB hdd);
