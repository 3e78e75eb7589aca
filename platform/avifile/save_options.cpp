// AVISaveOptions (the dialog of saveoptions.cpp, or a test's answer through the hook) and
// AVISaveOptionsFree.
#include "platform/avifile/avifile.h"
#include "platform/avifile/hooks.h"
#include "platform/avifile/saveoptions.h"
#include "platform/kernel/memory.h"

namespace {

// Recovers the global memory handle from the pointer, since the options record stores only the
// pointer, and unlocks the block before freeing it. Clearing the pointer and size means a second
// call on the same record finds nothing left to free.
void freeBlock(LPVOID& p, DWORD& size) {
  if (p) {
    if (HGLOBAL h = GlobalHandle(p)) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
  p = nullptr;
  size = 0;
}

}  // namespace

BOOL AVISaveOptions(HWND hwnd, UINT uiFlags, int nStreams, PAVISTREAM* ppavi, LPAVICOMPRESSOPTIONS* plpOptions) {
  if (nStreams <= 0 || !ppavi || !plpOptions) return FALSE;
  auto& answer = kv::hooks::Avi().saveOptions;
  return answer ? answer(hwnd, uiFlags, nStreams, ppavi, plpOptions)
                : kv::avifile::SaveOptionsDialog(hwnd, uiFlags, nStreams, ppavi, plpOptions);
}

HRESULT AVISaveOptionsFree(int nStreams, LPAVICOMPRESSOPTIONS* plpOptions) {
  if (nStreams < 0 || (nStreams > 0 && !plpOptions)) return AVIERR_BADPARAM;
  for (int i = 0; i < nStreams; ++i) {
    // A null record is skipped rather than refused, so an array that is only partly filled can
    // still be released.
    if (!plpOptions[i]) continue;
    freeBlock(plpOptions[i]->lpFormat, plpOptions[i]->cbFormat);
    freeBlock(plpOptions[i]->lpParms, plpOptions[i]->cbParms);
  }
  return AVIERR_OK;
}
