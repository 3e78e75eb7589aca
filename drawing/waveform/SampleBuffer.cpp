#include "drawing/waveform/SampleBuffer.h"

#include "platform/kernel/memory.h"

namespace wavepen {
namespace {

HGLOBAL handle = nullptr;
uint8_t* data = nullptr;

}  // namespace

bool SampleBuffer::Allocate() {
  if (data) return true;
  // Zeroed, so that a read that fails leaves defined samples behind.
  handle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kSampleBufferBytes);
  if (!handle) return false;
  data = static_cast<uint8_t*>(GlobalLock(handle));
  if (!data) {
    GlobalFree(handle);
    handle = nullptr;
    return false;
  }
  return true;
}

void SampleBuffer::Free() {
  if (!handle) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
  handle = nullptr;
  data = nullptr;
}

uint8_t* SampleBuffer::Data() { return data; }

}  // namespace wavepen
