/*
 * Replaces two hooks of the AVI layer: the RIFF size limit and the save-options answer. The
 * installed answer notes each call in a list shared by the process, which tests read through
 * SaveOptionsCalls.
 */
#include "platform/testsupport/avifile_seam.h"

#include <cstring>

#include "platform/avifile/hooks.h"
#include "platform/kernel/memory.h"

namespace kv::test {
namespace {

std::vector<SaveOptionsCall>& calls() {
  static std::vector<SaveOptionsCall> c;
  return c;
}

}  // namespace

void SetAviRiffLimit(uint64_t bytes) { hooks::Avi().riffLimit = bytes ? bytes : uint64_t{1} << 30; }

void AnswerSaveOptions(const SaveOptionsAnswer& answer) {
  calls().clear();
  // The answer is captured by value, so the caller's object may go away while the hook stays
  // installed. A refused call is recorded too.
  hooks::Avi().saveOptions = [answer](HWND, UINT flags, int n, PAVISTREAM*, LPAVICOMPRESSOPTIONS* records) {
    calls().push_back({flags, n});
    if (!answer.accept) return FALSE;
    for (int i = 0; i < n && i < static_cast<int>(answer.options.size()); ++i) {
      if (!records[i]) continue;
      *records[i] = answer.options[i];
      // Pointers inside the test's own record are not passed on; a format reaches the caller only
      // as a fresh global block.
      records[i]->lpFormat = nullptr;
      records[i]->cbFormat = 0;
      records[i]->lpParms = nullptr;
      records[i]->cbParms = 0;
      if (i < static_cast<int>(answer.formats.size()) && !answer.formats[i].empty()) {
        const auto& f = answer.formats[i];
        // A moveable block is known by a handle, so it must be locked to get the address stored in
        // lpFormat; it stays locked.
        void* block = GlobalLock(GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(f.size())));
        if (!block) return FALSE;
        std::memcpy(block, f.data(), f.size());
        records[i]->lpFormat = block;
        records[i]->cbFormat = static_cast<DWORD>(f.size());
      }
    }
    return TRUE;
  };
}

const std::vector<SaveOptionsCall>& SaveOptionsCalls() { return calls(); }

ScopedAviSeams::~ScopedAviSeams() {
  SetAviRiffLimit(0);
  hooks::Avi().saveOptions = nullptr;
  calls().clear();
}

}  // namespace kv::test
