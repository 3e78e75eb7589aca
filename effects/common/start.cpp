#include <algorithm>

#include "effects/common/effect_module.h"
#include "effects/common/progress.h"

namespace kv::effects {
namespace {

// Opening, the chunk loop and the paste: the first failure is the result.
LONG runChunks(const EffectModule& module, Run& run, Progress& progress, bool& begun) {
  LONG result = _STREAMOPEN(run.stream, &run.source);
  if (result != EFFERR_OK) return result;
  // A range outside the stream cannot be read whole: refused before anything is written.
  const int64_t end = int64_t{run.lStart} + run.lLength;
  if (run.lStart < 0 || run.lLength < 0 || end > run.source->info.dwLength) return EFFERR_READ;
  run.layout = LayoutOf(run.source->wfx);
  if (!run.layout) return EFFERR_LAYOUT;
  result = _STREAMCREATE(run.stream, &run.output, nullptr);
  if (result != EFFERR_OK) return result;
  run.framesPerChunk = run.buffer ? run.cbBuffer / run.source->cbFrame : 0;
  if (module.begin && (result = module.begin(run)) != EFFERR_OK) return result;
  begun = true;
  if (run.framesPerChunk <= 0 || !run.buffer) return EFFERR_NOMEMORY;  // not one frame fits

  _STREAMSEEK(run.source, run.lStart, STREAMSEEK_SET);
  LONG remaining = run.lLength;
  LONG last = run.lStart + run.lLength;  // the end of what is still to read, reading backward
  while (remaining > 0) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const LONG n = std::min(run.framesPerChunk, remaining);
    LONG offset = run.lLength - remaining;
    if (run.order == ReadOrder::kBackward) {
      offset = last - n - run.lStart;
      _STREAMSEEK(run.source, last - n, STREAMSEEK_SET);
    }
    if (run.readSource && _STREAMREAD(run.source, run.buffer, n) != n) return EFFERR_READ;
    if (module.process && (result = module.process(run, Chunk{run.buffer, n, offset})) != EFFERR_OK) return result;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    remaining -= n;
    last -= n;
    progress.Step(remaining, run.lLength);
  }
  return _STREAMPASTE(run.source, run.output, run.lStart, run.lLength, 0, run.lLength);
}

}  // namespace

LONG RunStart(const EffectModule& module, PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer, LONG cbBuffer,
              DWORD dwNotify, WPARAM wParam) {
  Progress progress(dwNotify, wParam, module.caption);
  progress.First();
  LONG result = EFFERR_OK;
  Run run;
  run.stream = stream;
  run.lStart = lStart;
  run.lLength = lLength;
  run.buffer = static_cast<BYTE*>(lpBuffer);
  run.cbBuffer = cbBuffer;
  if (lLength != 0) {
    bool begun = false;
    result = runChunks(module, run, progress, begun);
    if (module.end && begun) module.end(run);
  }
  _STREAMCLOSE(run.source);
  _STREAMCLOSE(run.output);
  progress.Final();
  return result;
}

LONG ReadPcmFormat(PAVISTREAM stream, PCMWAVEFORMAT& format) {
  format = PCMWAVEFORMAT{};
  LONG cb = sizeof format;
  return stream && AVIStreamReadFormat(stream, 0, &format, &cb) == AVIERR_OK ? EFFERR_OK : EFFERR_STREAMINFO;
}

void CapBuffer(LONG* lpcbBuffer, LONG cap) {
  if (lpcbBuffer && *lpcbBuffer > cap) *lpcbBuffer = cap;
}

}  // namespace kv::effects
