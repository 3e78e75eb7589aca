// WAVEPEN ("WAVEPEN.DLL", wavepen.so): draws the minimum-to-maximum waveform of a PCM audio
// stream into a rectangle. The entries as the drawing binder finds them by name.
#pragma once

#include "drawing/drawerr.h"
#include "platform/avifile/avifile.h"
#include "platform/gdi/gdi.h"

// INIT: allocates the sample buffer; DRAWERR_OK or DRAWERR_NOMEMORY.
typedef DRAWERR (*LPFNWAVEPENINIT)(void);
// QUIT: frees the sample buffer; DRAWERR_OK.
typedef DRAWERR (*LPFNWAVEPENQUIT)(void);
// GETCAPS: 1.
typedef DWORD (*LPFNWAVEPENGETCAPS)(void);
// DRAW (every sample frame) and QUICKDRAW (every n-th): the frames lStart .. lStart + lCount - 1
// over the rectangle's width; fLeft and fRight choose the channels of a stereo stream and fMerge
// draws them as one trace. DRAWERR_OK, DRAWERR_BADFORMAT (not PCM), DRAWERR_NOMEMORY (no INIT).
typedef DRAWERR (*LPFNWAVEPENDRAW)(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft,
                                   BOOL fRight, BOOL fMerge);

#define WAVEPEN_INIT "INIT"
#define WAVEPEN_QUIT "QUIT"
#define WAVEPEN_GETCAPS "GETCAPS"
#define WAVEPEN_DRAW "DRAW"
#define WAVEPEN_QUICKDRAW "QUICKDRAW"
