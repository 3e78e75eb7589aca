/*
 * Runs an effect over a range of a stream by building the result in a separate output record and
 * pasting it over the range at the end. RunStart frames the work with the first and last reports
 * and the cleanup; runChunks opens, checks and pastes; chunkLoop moves the audio through the
 * module's process function. They share one Run, whose lengths and buffer the module's begin may
 * change before the loop uses them. Failures and cancellation return before the paste, leaving the
 * range unreplaced.
 */
#include <algorithm>

#include "effects/common/effect_module.h"
#include "effects/common/progress.h"

namespace kv::effects {
namespace {

// The chunk loop: the output, chunk by chunk, read from the source while it lasts.
LONG chunkLoop(const EffectModule& module, Run& run, Progress& progress) {
  // Forward reading seeks only here and then relies on each read moving the position on.
  _STREAMSEEK(run.source, run.lStart, STREAMSEEK_SET);
  LONG remaining = run.outputLength;
  LONG toRead = run.readSource ? run.readLength : 0;
  LONG last = run.lStart + run.readLength;  // the end of what is still to read, reading backward
  while (remaining > 0) {
    if (progress.Cancelled()) return EFFERR_CANCELLED;
    const bool reading = toRead > 0;
    // A chunk is either all source or all tail: with 100 frames a chunk, 250 to read and 300 to
    // write, the chunks are 100, 100 and 50 read, then 50 not read.
    const LONG n = std::min(run.framesPerChunk, reading ? toRead : remaining);
    LONG offset = run.outputLength - remaining;
    if (reading && run.order == ReadOrder::kBackward) {
      // With lStart 100, readLength 50 and 20 frames a chunk, the seeks go to 130, 110 and 100,
      // and the offsets are 30, 10 and 0. Chunks are written in that order; turning the frames
      // inside each one is left to process.
      offset = last - n - run.lStart;
      _STREAMSEEK(run.source, last - n, STREAMSEEK_SET);
    }
    if (reading && _STREAMREAD(run.source, run.buffer, n) != n) return EFFERR_READ;
    LONG result = EFFERR_OK;
    if (module.process && (result = module.process(run, Chunk{run.buffer, n, offset, reading})) != EFFERR_OK)
      return result;
    if (_STREAMWRITE(run.output, run.buffer, n) != n) return EFFERR_WRITE;
    remaining -= n;
    if (reading) {
      toRead -= n;
      last -= n;
    }
    progress.Step(remaining, run.outputLength);
  }
  return EFFERR_OK;
}

// Opening, the loop and the paste: the first failure is the result.
LONG runChunks(const EffectModule& module, Run& run, Progress& progress, bool& begun) {
  LONG result = _STREAMOPEN(run.stream, &run.source);
  if (result != EFFERR_OK) return result;
  // A range outside the stream cannot be read whole: refused before anything is written.
  const int64_t end = int64_t{run.lStart} + run.lLength;
  // The end is summed in 64 bits, since two large LONG values could overflow and pass the check.
  if (run.lStart < 0 || run.lLength < 0 || end > run.source->info.dwLength) return EFFERR_READ;
  run.layout = LayoutOf(run.source->wfx);
  if (!run.layout) return EFFERR_LAYOUT;
  // A missing or too small buffer gives 0 here and is refused only after begin, which may supply
  // another.
  run.framesPerChunk = run.buffer && run.cbBuffer > 0 ? run.cbBuffer / run.source->cbFrame : 0;
  run.outputLength = run.readLength = run.pasteLength = run.lLength;
  if (module.begin) {
    // Set before the call, so that end also runs when begin fails halfway.
    begun = true;
    if ((result = module.begin(run)) != EFFERR_OK) return result;
  }
  const int64_t readEnd = int64_t{run.lStart} + run.readLength;
  // Checked again because begin may have changed the lengths; reading more than outputLength would
  // drive the loop's remaining count below zero.
  if (run.readLength < 0 || run.readLength > run.outputLength || readEnd > run.source->info.dwLength ||
      run.pasteLength < 0 || int64_t{run.lStart} + run.pasteLength > run.source->info.dwLength)
    return EFFERR_READ;
  result = _STREAMCREATE(run.stream, &run.output, nullptr);
  if (result != EFFERR_OK) return result;
  if (run.framesPerChunk <= 0 || !run.buffer) return EFFERR_NOMEMORY;  // not one frame fits

  result = module.loop ? module.loop(run, progress) : chunkLoop(module, run, progress);
  if (result != EFFERR_OK) return result;
  return _STREAMPASTE(run.source, run.output, run.lStart, run.pasteLength, 0, -1);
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
  run.dwNotify = dwNotify;
  run.wParam = wParam;
  if (!(module.idle ? module.idle(lLength) : lLength == 0)) {
    bool begun = false;
    result = runChunks(module, run, progress, begun);
    // The module's end comes first, while its state exists and both records are still open.
    if (module.end && begun) module.end(run);
    run.state.reset();
  }
  _STREAMCLOSE(run.source);
  _STREAMCLOSE(run.output);
  progress.Final();
  return result;
}

LONG StartEffect(const EffectModule& module, PAVISTREAM stream, LONG lStart, LONG lLength, void* lpBuffer,
                 LONG cbBuffer, DWORD dwNotify, WPARAM wParam) {
  if (module.start) return module.start(stream, lStart, lLength, lpBuffer, cbBuffer, dwNotify, wParam);
  return RunStart(module, stream, lStart, lLength, lpBuffer, cbBuffer, dwNotify, wParam);
}

LONG ReadPcmFormat(PAVISTREAM stream, PCMWAVEFORMAT& format) {
  // Cleared first, so fields that the stream's format does not fill read as zero.
  format = PCMWAVEFORMAT{};
  LONG cb = sizeof format;
  return stream && AVIStreamReadFormat(stream, 0, &format, &cb) == AVIERR_OK ? EFFERR_OK : EFFERR_STREAMINFO;
}

void CapBuffer(LONG* lpcbBuffer, LONG cap) {
  if (lpcbBuffer && *lpcbBuffer > cap) *lpcbBuffer = cap;
}

}  // namespace kv::effects
