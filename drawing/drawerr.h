// Result codes of the drawing libraries (WAVEPEN, FRAMEPEN) and of the engine's drawing binder.
#pragma once

#include "platform/kernel/windef.h"

typedef DWORD DRAWERR;

#define DRAWERR_OK 0
#define DRAWERR_UNSUPPORTED 1  // not supported; in the binder also: library or entry missing
#define DRAWERR_BADFORMAT 2    // the audio stream is not PCM
#define DRAWERR_NOMEMORY 4     // the sample buffer cannot be had
#define DRAWERR_FAILED 8       // a DrawDib or palette call failed
#define DRAWERR_BADSIZE 16     // source and destination sizes differ
