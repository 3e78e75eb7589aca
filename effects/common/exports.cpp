// The exports of an effect module, over the module's kEffect.
#include <algorithm>
#include <cstring>

#include "effects/common/effect_module.h"
#include "platform/kernel/misc.h"
#include "platform/kernel/module.h"

namespace {

HINSTANCE moduleInstance = nullptr;

// A text with its terminating zero only; the rest of the field is not written.
void copyText(char* field, size_t size, const char* text) {
  // A null text gives an empty string. A longer text is cut so that the terminating zero still
  // fits: 70 characters for the 64-byte szName leave 63.
  const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

using kv::effects::kEffect;

KVAPI int LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
  moduleInstance = instance;
  if (heapSize) UnlockData(0);
  return 1;
}

KVAPI int WEP(int) { return 1; }

KVAPI LONG INIT() {
  KV_MODULE_ENTRY();
  // The reset belongs here, before PREPARE: in START it would throw away what PREPARE's dialog has
  // just stored in the module's parameters.
  if (kEffect.reset) kEffect.reset();
  return 0;
}

KVAPI LONG QUIT() {
  KV_MODULE_ENTRY();
  return 0;
}

KVAPI LONG GETINFO(LPEFFECTINFO info) {
  KV_MODULE_ENTRY();
  if (!info) return EFFERR_NOMEMORY;
  copyText(info->szName, sizeof info->szName, kEffect.name);
  copyText(info->szDescription, sizeof info->szDescription, kEffect.description);
  info->fNeedsSelection = kEffect.needsSelection;
  info->fNeedsNoSelection = kEffect.needsNoSelection;
  info->fNeedsClipboard = kEffect.needsClipboard;
  info->fMonoOnly = kEffect.monoOnly;
  info->fStereoOnly = kEffect.stereoOnly;
  return 0;
}

KVAPI LONG PREPARE(PAVISTREAM stream, LONG lStart, LONG lLength, LONG* lpcbBuffer, HWND hwndOwner) {
  KV_MODULE_ENTRY();
  // A module's own prepare replaces the default step completely, the buffer cap included, so it
  // has to call CapBuffer itself if it wants one, as PrepareFade does.
  if (kEffect.prepare) return kEffect.prepare(stream, lStart, lLength, lpcbBuffer, hwndOwner);
  // A work buffer of 65536 bytes is lowered to 32768 here, while one of 16000 keeps its size.
  kv::effects::CapBuffer(lpcbBuffer, kv::effects::kDefaultBufferCap);
  return EFFERR_OK;
}

KVAPI LONG START(PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer, DWORD dwNotify,
                 WPARAM wParam) {
  KV_MODULE_ENTRY();
  return kv::effects::StartEffect(kEffect, stream, lStart, lLength, lpBuffer, cbBuffer, dwNotify, wParam);
}
