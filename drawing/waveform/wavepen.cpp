// The exports of WAVEPEN.
#include "drawing/waveform/wavepen.h"

#include "drawing/waveform/SampleBuffer.h"
#include "drawing/waveform/WaveDrawing.h"

using namespace wavepen;

KVAPI DRAWERR INIT(void) { return SampleBuffer::Allocate() ? DRAWERR_OK : DRAWERR_NOMEMORY; }

// INITs are not counted here, so one QUIT frees the buffer for every user of the module.
KVAPI DRAWERR QUIT(void) {
  SampleBuffer::Free();
  return DRAWERR_OK;
}

KVAPI DWORD GETCAPS(void) { return 1; }

KVAPI DRAWERR DRAW(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                   BOOL fMerge) {
  // Any nonzero BOOL counts as set; the last false makes the step 1, so no frame is skipped.
  return DrawWaveform({hdc, lprc, pavi, lStart, lCount, fLeft != FALSE, fRight != FALSE, fMerge != FALSE, false});
}

KVAPI DRAWERR QUICKDRAW(HDC hdc, LPRECT lprc, PAVISTREAM pavi, LONG lStart, LONG lCount, BOOL fLeft, BOOL fRight,
                        BOOL fMerge) {
  // The last true lets lCount set the step: 10240 frames give 10240 / 2048 + 1 = 6, so every sixth
  // frame is read.
  return DrawWaveform({hdc, lprc, pavi, lStart, lCount, fLeft != FALSE, fRight != FALSE, fMerge != FALSE, true});
}
