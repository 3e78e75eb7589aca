// The private interface of a stream whose writes may wait in memory: an editable stream that
// takes it as a source has it write them first, so that a lost write fails the edit (internal).
#pragma once

#include "platform/avifile/avifile.h"

namespace kv::avi {

inline constexpr IID IID_IKvFlush = {0x8c4e1f32, 0x2b7d, 0x4a9e, {0xb1, 0x52, 0x6d, 0x03, 0x9e, 0x44, 0x17, 0xa8}};

struct IKvFlush : IUnknown {
  // Writes what waits; AVIERR_FILEWRITE when it (or an earlier write) did not reach the file.
  STDMETHOD(Flush)() PURE;

 protected:
  ~IKvFlush() = default;
};

// Flushes a stream that has the interface; AVIERR_OK for any other.
inline HRESULT FlushStream(PAVISTREAM s) {
  IKvFlush* flush = nullptr;
  if (!s || FAILED(s->QueryInterface(IID_IKvFlush, reinterpret_cast<LPVOID*>(&flush))) || !flush) return AVIERR_OK;
  HRESULT hr = flush->Flush();
  flush->Release();
  return hr;
}

}  // namespace kv::avi
