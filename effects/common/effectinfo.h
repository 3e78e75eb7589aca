// The audio effect module contract: the record through which a module describes itself, and the
// entry points that every module (a "*.afx" shared object in the program directory) exports by
// name. The host calls, at start-up, INIT, GETINFO and QUIT; to apply an effect, INIT, PREPARE,
// START (only when PREPARE returned 0) and QUIT.
#pragma once

#include <cstdint>

#include "platform/avifile/avifile.h"
#include "platform/kernel/windef.h"
#include "streamhelp/efferr.h"
#include "streamhelp/progressinfo.h"

#define EFFECTINFO_NAME 64
#define EFFECTINFO_DESCRIPTION 256
#define EFFECTINFO_FILE 14  // the module's file name with its terminating zero

// Allocated by the host, which writes szFile before GETINFO; the module fills the rest. It crosses
// module boundaries: the fields in this order, without gaps.
struct EFFECTINFO {
  char szName[EFFECTINFO_NAME];                // menu text ("..." when a dialog follows)
  char szDescription[EFFECTINFO_DESCRIPTION];  // one-line description
  char szFile[EFFECTINFO_FILE];                // written by the host; the module leaves it alone
  int16_t fNeedsSelection;                     // 1: offered only when a range is selected
  int16_t fNeedsNoSelection;                   // 1: offered only when no range is selected
  int16_t fNeedsClipboard;                     // 1: needs audio on the clipboard
  int16_t fMonoOnly;                           // 1: mono streams only
  int16_t fStereoOnly;                         // 1: stereo streams only
};
typedef EFFECTINFO* LPEFFECTINFO;
static_assert(sizeof(EFFECTINFO) == 344);

// The entry points, looked up by these names.
typedef LONG (*EFFECTINITPROC)();
typedef LONG (*EFFECTQUITPROC)();
typedef LONG (*EFFECTGETINFOPROC)(LPEFFECTINFO info);
// *lpcbBuffer holds the size of the host's work buffer; the module may only lower it.
typedef LONG (*EFFECTPREPAREPROC)(PAVISTREAM stream, LONG lStart, LONG lLength, LONG* lpcbBuffer, HWND hwndOwner);
// dwNotify carries the progress message in its low word and the window in its high word; wParam
// goes with every report. A message of 0 sends no reports.
typedef LONG (*EFFECTSTARTPROC)(PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer,
                                DWORD dwNotify, WPARAM wParam);

#define EFFECT_INIT "INIT"
#define EFFECT_QUIT "QUIT"
#define EFFECT_GETINFO "GETINFO"
#define EFFECT_PREPARE "PREPARE"
#define EFFECT_START "START"
